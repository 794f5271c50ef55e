/*
 * Builds the menu and gives its caller the version, the target area and the browser call that go
 * with it. The items hold copies of their handlers and values, so the AppMenuHandlers object need
 * not live until an item is chosen.
 */
#include "AppMenu.h"

#include "UiText.h"

#include <ProductInfo.h>

juce::PopupMenu buildAppMenu (const juce::String& language, const juce::String& version, const AppMenuHandlers& handlers)
{
    juce::PopupMenu languages;
    // The language names stay in their own language whatever the menu's language.
    languages.addItem ("English", true, language == "en", [set = handlers.setLanguage] { if (set) set ("en"); });
    // The literal is split before the "e", which would otherwise be read as a further hex digit of
    // the escape.
    languages.addItem (juce::String::fromUTF8 ("T\xc3\xbcrk\xc3\xa7""e"), true, language == "tr",
                       [set = handlers.setLanguage] { if (set) set ("tr"); });

    juce::PopupMenu menu;

    // The three items differ in text only; all open homePageUrl.
    for (const char* key : { "menuSite", "menuHelp", "menuUpdates" })
        menu.addItem (uiText (language, key), [open = handlers.openLink, url = juce::URL (homePageUrl)]
        {
            if (open)
                open (url);
        });

    menu.addSeparator();
    menu.addItem (uiText (language, "menuAbout"), [about = handlers.showAbout, version]
    {
        if (about)
            about (version);
    });
    menu.addSeparator();
    menu.addSubMenu (uiText (language, "menuLang"), languages);
    return menu;
}

juce::String appVersionForMenu()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationVersion();

    return "0.1.0";
}

juce::Rectangle<int> appMenuTargetArea (juce::Rectangle<float> button)
{
    // A button at x 300 and 40 wide gives 340 - 252 = 88 as the left edge, so the area ends at
    // 344, 4 px past the button.
    return { (int) (button.getX() + button.getWidth()) - 252, (int) button.getY(), 256, (int) button.getHeight() };
}

void openInDefaultBrowser (const juce::URL& url)
{
    url.launchInDefaultBrowser();
}
