/*
 * Shows the program's icon in the system tray and turns clicks on it into the onShow and onQuit
 * callbacks. A dock object tied to the icon's native window passes docking changes on to
 * onDockedChanged.
 */
#include "Tray.h"

#include "Brand.h"
#include "ProductInfo.h"
#include "Settings.h"

juce::Image makeTrayIconImage()
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    drawAppLogo (g, { 0.0f, 0.0f, 32.0f, 32.0f }, true);
    return image;
}

Tray::Tray (std::function<void()> show, std::function<void()> quit, const juce::PropertiesFile* s)
    : onShow (std::move (show)), onQuit (std::move (quit)), settings (s)
{
    icon = makeTrayIconImage();
    setIconImage (icon, icon);
    setIconTooltip (productName);

    dock = std::make_unique<platform::TrayIconDock> (getWindowHandle());
    dock->onDockedChanged = [this] (bool docked)
    {
        if (onDockedChanged)
            onDockedChanged (docked);
    };
}

Tray::~Tray()
{
    // The dock was given the window's handle, so it goes while that window still exists.
    dock.reset();
    removeFromDesktop();   // the icon disappears now, not when the peer happens to go
}

bool Tray::isDocked() const
{
    return dock != nullptr && dock->isDocked();
}

void Tray::paint (juce::Graphics& g)
{
    // A 16 px slot shrinks the 32 px icon to 16; in a 48 px slot it stays at 32, centred.
    g.drawImage (icon, getLocalBounds().toFloat(),
                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

juce::StringArray Tray::menuTexts (const juce::PropertiesFile* s)
{
    if (trayUsesTurkish (s))
        return { juce::String::fromUTF8 ("G\xc3\xb6ster"), juce::String::fromUTF8 ("\xc3\x87\xc4\xb1k\xc4\xb1\xc5\x9f") };
    return { "Show", "Quit" };
}

void Tray::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
    {
        if (onShow)
            onShow();
        return;
    }

    // The language is looked up at each right click, so a change shows the next time the menu
    // opens.
    const auto texts = menuTexts (settings);
    juce::PopupMenu menu;
    juce::Component::SafePointer<Tray> safe (this);   // the tray may go while the menu is open
    menu.addItem (texts[0], [safe] { if (safe != nullptr && safe->onShow) safe->onShow(); });
    menu.addItem (texts[1], [safe] { if (safe != nullptr && safe->onQuit) safe->onQuit(); });
    menu.showMenuAsync (juce::PopupMenu::Options());
}
