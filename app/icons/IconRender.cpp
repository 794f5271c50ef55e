// Renders the program's Windows icon from drawAppLogo: one .ico holding 16, 32 and 48 pixel
// images (32-bit DIBs) and a 256 pixel PNG, plus a PNG of each size to look at. Run on the
// build machine; the cross build takes its output.
//
//     brisqualen_icon_render <output folder>

#include "Brand.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace
{
juce::Image renderLogo (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    drawAppLogo (g, { 0.0f, 0.0f, (float) size, (float) size }, true);
    return image;
}

void writeLE (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

/** A classic icon image: BITMAPINFOHEADER, bottom-up BGRA rows, then the 1-bit AND mask. */
juce::MemoryBlock dibImage (const juce::Image& image)
{
    const int size = image.getWidth();
    juce::MemoryOutputStream out;
    writeLE (out, 40, 4);                 // header size
    writeLE (out, (juce::uint32) size, 4);
    writeLE (out, (juce::uint32) size * 2, 4);   // colour rows plus mask rows
    writeLE (out, 1, 2);                  // planes
    writeLE (out, 32, 2);                 // bits per pixel
    writeLE (out, 0, 4);                  // no compression
    writeLE (out, 0, 4);
    writeLE (out, 0, 4);
    writeLE (out, 0, 4);
    writeLE (out, 0, 4);
    writeLE (out, 0, 4);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);   // unpremultiplied
            out.writeByte ((char) c.getBlue());
            out.writeByte ((char) c.getGreen());
            out.writeByte ((char) c.getRed());
            out.writeByte ((char) c.getAlpha());
        }

    // The alpha channel carries the shape; the mask stays clear (rows padded to 32 bits).
    const int maskRowBytes = ((size + 31) / 32) * 4;
    for (int i = 0; i < maskRowBytes * size; ++i)
        out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock pngImage (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

bool writeIco (const juce::File& file, const juce::Array<juce::Image>& images)
{
    juce::Array<juce::MemoryBlock> blobs;
    for (const auto& image : images)
        blobs.add (image.getWidth() >= 256 ? pngImage (image) : dibImage (image));

    juce::MemoryOutputStream out;
    writeLE (out, 0, 2);                  // reserved
    writeLE (out, 1, 2);                  // type: icon
    writeLE (out, (juce::uint32) images.size(), 2);

    juce::uint32 offset = 6 + 16 * (juce::uint32) images.size();
    for (int i = 0; i < images.size(); ++i)
    {
        const int size = images[i].getWidth();
        out.writeByte ((char) (size >= 256 ? 0 : size));   // 0 means 256
        out.writeByte ((char) (size >= 256 ? 0 : size));
        out.writeByte (0);                // no palette
        out.writeByte (0);
        writeLE (out, 1, 2);              // planes
        writeLE (out, 32, 2);             // bits per pixel
        writeLE (out, (juce::uint32) blobs[i].getSize(), 4);
        writeLE (out, offset, 4);
        offset += (juce::uint32) blobs[i].getSize();
    }
    for (const auto& blob : blobs)
        out.write (blob.getData(), blob.getSize());

    return file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: brisqualen_icon_render <output folder>\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
        return 1;

    juce::Array<juce::Image> images;
    for (int size : { 16, 32, 48, 256 })
    {
        const auto image = renderLogo (size);
        images.add (image);
        juce::FileOutputStream png (folder.getChildFile ("logo-" + juce::String (size) + ".png"));
        if (! png.openedOk() || ! (png.setPosition (0) && png.truncate().wasOk())
            || ! juce::PNGImageFormat().writeImageToStream (image, png))
            return 1;
    }
    return writeIco (folder.getChildFile ("Brisqualen.ico"), images) ? 0 : 1;
}
