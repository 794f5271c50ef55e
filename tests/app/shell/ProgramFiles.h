#pragma once

// The files of a program under test (its presets folder and settings file) and the few
// xdotool steps that drive its window; for the program tests of this folder.

#include "ProgramHarness.h"

#include "SafeJson.h"
#include "SafeXml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace program_files
{
inline juce::File config (const ProgramHarness& h)   { return h.folder.getChildFile ("home/.config/Varnoth Audio"); }
inline juce::File presets (const ProgramHarness& h)  { return config (h).getChildFile ("Brisqualen/Presets"); }
inline juce::File settings (const ProgramHarness& h) { return config (h).getChildFile ("Brisqualen.settings"); }

/** Runs "xdotool <args>" on the harness's display; true when it succeeded. */
inline bool xdotool (const ProgramHarness& h, const juce::String& args)
{
    const auto command = "DISPLAY=" + juce::String (h.display) + " xdotool " + args + " >/dev/null 2>&1";
    return std::system (command.toRawUTF8()) == 0;
}

inline bool clickAt (const ProgramHarness& h, Window w, int x, int y)
{
    return xdotool (h, "mousemove --window " + juce::String ((juce::int64) w) + " " + juce::String (x) + " "
                         + juce::String (y) + " click 1");
}

// Points of the window at its first size, 820 x 520.
constexpr int tabMineX = 250, tabY = 66, savePresetX = 766, cardY = 118;
inline int cardX (int card) { return 80 + 144 * card; }
inline int crossX (int card) { return 20 + 144 * card + 121; }
constexpr int crossY = 103;

/** A settings file with these values (XML-escaped here). */
inline std::string settingsWith (const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
    for (const auto& [name, value] : values)
        text += "  <VALUE name=\"" + name + "\" val=\""
              + juce::String (value).replace ("&", "&amp;").replace ("\"", "&quot;").replace ("<", "&lt;").toStdString() + "\"/>\n";
    return text + "</PROPERTIES>\n";
}

/** A settings value as saved, or nothing. */
inline juce::String savedValue (const ProgramHarness& h, const char* key)
{
    if (const auto xml = readXmlFileBounded (settings (h), 1 << 20))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");
    return {};
}

inline juce::var savedState (const ProgramHarness& h) { return parseJsonBounded (savedValue (h, "uiState")); }

inline std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

inline void place (const juce::File& f, const std::string& bytes)
{
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
}

/** Ends the running program through a second start with "--quit"; true on a clean exit. */
inline bool quit (ProgramHarness& h, ChildProcess& app)
{
    auto q = h.start ({ "--quit" }, "quit.txt");
    return q->wait (10000) == 0 && app.wait (10000) == 0;
}
} // namespace program_files
