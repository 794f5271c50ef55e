/*
 * Draws the program's icon in code, shows it in the system tray and turns clicks into two
 * callbacks. A plain click runs the show callback at once, a popup click opens a menu offering
 * show and quit. The menu texts are chosen from the settings at the time of the click, so a
 * changed language appears the next time the menu opens.
 */
#include "Tray.h"

#include "Settings.h"

namespace
{
// Stand-in for the common style's drawAppLogo until it is on main: the same plate, bars
// and needle in the 24-unit design box.
void drawAppLogo (juce::Graphics& g, juce::Rectangle<float> area, bool withPlate)
{
    // The smaller side decides, so the logo keeps its proportions: a 32 by 32 area gives 32 / 24,
    // about 1.33 pixels per design unit.
    const float s = juce::jmin (area.getWidth(), area.getHeight()) / 24.0f;
    const auto t = juce::AffineTransform::scale (s).translated (area.getX(), area.getY());
    if (withPlate)
    {
        g.setColour (juce::Colour (0xff0b0c0e));
        g.fillRoundedRectangle (area.getX(), area.getY(), 24 * s, 24 * s, 5.6f * s);
    }
    juce::Path bars;
    // The four flags run top left, top right, bottom left, bottom right, so only the lower corners
    // are rounded.
    bars.addRoundedRectangle (4.2f, 7.0f, 4.8f, 12.4f, 2.0f, 2.0f, false, false, true, true);
    bars.addRoundedRectangle (15.0f, 7.0f, 4.8f, 12.4f, 2.0f, 2.0f, false, false, true, true);
    g.setColour (juce::Colour (0xffe8e6e1));
    g.fillPath (bars, t);

    juce::Path line, needle;
    line.startNewSubPath (12.0f, 19.4f);
    line.lineTo (13.9f, 4.3f);
    // createStrokedPath replaces what the target path holds, so the pivot circle has to be added
    // after it.
    juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (needle, line);
    needle.addEllipse (10.5f, 17.9f, 3.0f, 3.0f);
    g.setColour (juce::Colour (0xffd8a93b));
    g.fillPath (needle, t);
}
} // namespace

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
    const auto icon = makeTrayIconImage();
    setIconImage (icon, icon);
    setIconTooltip ("Brisqualen");
}

Tray::~Tray()
{
    removeFromDesktop();   // the icon disappears now, not when the peer happens to go
}

juce::StringArray Tray::menuTexts (const juce::PropertiesFile* s)
{
    // mouseDown takes the texts by index: show stays first and quit second in both languages.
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

    const auto texts = menuTexts (settings);
    juce::PopupMenu menu;
    juce::Component::SafePointer<Tray> safe (this);   // the tray may go while the menu is open
    menu.addItem (texts[0], [safe] { if (safe != nullptr && safe->onShow) safe->onShow(); });
    menu.addItem (texts[1], [safe] { if (safe != nullptr && safe->onQuit) safe->onQuit(); });
    menu.showMenuAsync (juce::PopupMenu::Options());
}
