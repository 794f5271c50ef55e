// DremView: the app menu behind the header's menu button.

#include "DremView.h"

juce::PopupMenu DremView::buildAppMenu()
{
    // The handlers run when an item is chosen, long after this function has returned and perhaps
    // after the view is gone, so each one checks self first.
    juce::Component::SafePointer<DremView> self (this);

    AppMenuHandlers handlers;
    handlers.setLanguage = [self] (const juce::String& code)
    {
        if (self != nullptr)
            self->setLanguage (code);
    };
    handlers.showAbout = [self] (const juce::String& version)
    {
        if (self != nullptr)
            self->setStatus (self->uiText ("about", version), false);
    };
    handlers.openLink = [self] (const juce::URL& url)
    {
        // openLink may be unset, and calling an empty function would throw.
        if (self != nullptr && self->openLink)
            self->openLink (url);
    };

    auto menu = ::buildAppMenu (language, appVersionForMenu(), handlers);
    menu.setLookAndFeel (&lookAndFeel);
    return menu;
}

void DremView::showAppMenu()
{
    // In screen coordinates. It is set after withTargetComponent below, which would otherwise
    // replace it with the bounds of the whole view.
    const auto area = localAreaToGlobal (appMenuTargetArea (layout.menuButtonRect));

    buildAppMenu().showMenuAsync (juce::PopupMenu::Options()
                                      .withTargetComponent (this)
                                      .withTargetScreenArea (area)
                                      .withMinimumWidth (256));
}
