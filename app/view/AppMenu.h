#pragma once

// The application menu behind the header's menu button: three links to the maker's web
// page, About (the version as a toast) and the Language submenu.
//
//     auto menu = buildAppMenu ("en", appVersionForMenu(), handlers);
//     menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (view) ...);
//
// The menu is built anew on every click; each item carries its own action. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the items do; each is called on the message thread when its item is chosen. */
struct AppMenuHandlers
{
    std::function<void (const juce::String& languageCode)> setLanguage;
    std::function<void (const juce::String& version)> showAbout;
    std::function<void (const juce::URL&)> openLink;
};

/** The menu in language "en" or "tr"; version is the one the About item shows. */
juce::PopupMenu buildAppMenu (const juce::String& language, const juce::String& version, const AppMenuHandlers&);

/** The running application's version, or "0.1.0" when there is no application object. */
juce::String appVersionForMenu();

/** Where the menu opens, in view coordinates: 256 px wide, starting 252 px left of the
    button's right edge, at the button's height. */
juce::Rectangle<int> appMenuTargetArea (juce::Rectangle<float> menuButtonRect);

/** Opens a web address in the default browser; a browser that fails to start is ignored. */
void openInDefaultBrowser (const juce::URL&);
