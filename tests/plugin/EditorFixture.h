#pragma once

// An editor on a processor that can also create test instruments, and helpers to act on
// its controls as a user would and to look at what it draws.

#include "DremHostEditor.h"
#include "ProcessorFixture.h"

#include <cmath>

namespace edtest
{
using namespace proctest;


/** A click as the user makes it: through the button's own command message. */
inline void click (juce::Button& b)
{
    b.triggerClick();
    pumpFor (20);
}

/** A choice from a combo box's menu, with the change notification it sends. */
inline void choose (juce::ComboBox& box, int id)
{
    box.setSelectedId (id, juce::sendNotificationSync);
}

/** Lets the processor's pending change messages reach the editor. */
inline void settle() { pumpFor (30); }

/** The colour distance (largest channel difference) of the pixel in area nearest to c. */
inline int nearestTo (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c)
{
    int best = 256;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const int d = juce::jmax (std::abs (p.getRed() - c.getRed()), std::abs (p.getGreen() - c.getGreen()),
                                      std::abs (p.getBlue() - c.getBlue()));
            best = juce::jmin (best, d);
        }
    return best;
}

inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

/** Writes image as PNG into the pictures folder of the build; returns the file. */
inline juce::File savePicture (const juce::Image& image, const juce::String& name)
{
    const juce::File dir (BRISQUALEN_PICTURE_DIR);
    dir.createDirectory();
    auto f = dir.getChildFile (name + ".png");
    f.deleteFile();
    juce::FileOutputStream out (f);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return f;
}
}
