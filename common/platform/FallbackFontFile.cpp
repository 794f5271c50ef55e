/*
 * Tries a fixed list of the platform's font paths in order and returns the first that exists as a
 * file.
 */
#include "FallbackFontFile.h"

namespace platform
{
    juce::File fallbackFontFile()
    {
        juce::StringArray candidates;

       #if JUCE_WINDOWS
        // The system directory is System32 inside the Windows folder, so its sibling is the Fonts
        // folder on whatever drive Windows uses.
        const auto fonts = juce::File::getSpecialLocation (juce::File::windowsSystemDirectory)
                               .getSiblingFile ("Fonts");
        candidates.add (fonts.getChildFile ("seguisym.ttf").getFullPathName());
        candidates.add (fonts.getChildFile ("segoeui.ttf").getFullPathName());
       #elif JUCE_MAC
        candidates.add ("/System/Library/Fonts/Apple Symbols.ttf");
       #else
        // Linux distributions install this same face in different folders.
        candidates.add ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        candidates.add ("/usr/share/fonts/TTF/DejaVuSans.ttf");
        candidates.add ("/usr/share/fonts/dejavu/DejaVuSans.ttf");
       #endif

        for (auto& path : candidates)
            if (juce::File (path).existsAsFile())
                return juce::File (path);

        return {};
    }
}
