// The real program under Xvfb where its settings cannot be read or saved as usual: a damaged
// file is kept aside, a read-only file or folder is left alone, no home or a home that is a
// file costs nothing but the saving, a linked file is written through to its target, and a
// hostile ~/.config/user-dirs.dirs neither hangs nor ends the start. Each case ends cleanly
// on "--quit". The notices the user gets (a toast) are in build/release/screenshots/settings-*.png.

#include "ProgramHarness.h"

#include "SafeJson.h"
#include "SafeXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string goodSettings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                 "  <VALUE name=\"outputMode\" val=\"mpe\"/>\n</PROPERTIES>\n";

juce::File configOf (const juce::File& home) { return home.getChildFile (".config/Varnoth Audio"); }

std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block.toString().toStdString();
}

mode_t modeOf (const juce::File& f)
{
    struct stat st {};
    return lstat (f.getFullPathName().toRawUTF8(), &st) == 0 ? st.st_mode : 0;
}

void write (const juce::File& f, const std::string& bytes)
{
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    ASSERT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
}

/** The saved view state and output mode of a settings file; empty when it does not read. */
std::pair<juce::var, juce::String> savedIn (const juce::File& f)
{
    const auto xml = readXmlFileBounded (f, 1 << 20);
    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return {};
    std::pair<juce::var, juce::String> out;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") == "uiState")
            out.first = parseJsonBounded (value->getStringAttribute ("val"));
        if (value->getStringAttribute ("name") == "outputMode")
            out.second = value->getStringAttribute ("val");
    }
    return out;
}

// Runs the program as a user without an account and without root's power over files, in a
// user namespace of its own; false where the system allows none.
bool runWithoutPrivileges (ProgramHarness& h)
{
    uid_t uid = 54321;
    while (getpwuid (uid) != nullptr)
        ++uid;
    const auto id = std::to_string (uid);
    h.wrapper = { "/usr/bin/unshare", "--user", "--map-user=" + id, "--map-group=" + id };
    ChildProcess probe ({ "/usr/bin/unshare", "--user", "--map-user=" + id, "--map-group=" + id, "/bin/true" },
                        {}, "/dev/null", "/dev/null");
    return probe.wait (10000) == 0;
}

struct SettingsCase
{
    const char* name;
    int shotAfterMs;   // when the toast shows: at once for a damaged file, after the first failed save else
    std::function<bool (ProgramHarness&)> setUp;   // false: the system cannot stage this case
    std::function<void (ProgramHarness&)> check;
};

void PrintTo (const SettingsCase& c, std::ostream* os) { *os << c.name; }

juce::File homeOf (const ProgramHarness& h) { return h.folder.getChildFile ("home"); }
juce::File settingsOf (const ProgramHarness& h) { return configOf (homeOf (h)).getChildFile ("Brisqualen.settings"); }

// The start's first "saveState" reached the file, and the output mode stayed.
void savedAndKept (const juce::File& file)
{
    const auto [state, mode] = savedIn (file);
    EXPECT_EQ ((int) state["v"], 1) << file.getFullPathName();
    EXPECT_EQ (mode, "mpe");
}

const std::string damaged = "<PROPERTIES><VALUE name=\"outputMode\" val=\"mpe\"/>";

std::vector<SettingsCase> settingsCases()
{
    return {
        { "damaged file", 700,
          [] (ProgramHarness& h) { write (settingsOf (h), damaged); return true; },
          [] (ProgramHarness& h)
          {
              EXPECT_EQ (bytesOf (settingsOf (h).getSiblingFile ("Brisqualen.settings.damaged")), damaged);
              EXPECT_EQ (savedIn (settingsOf (h)).first["v"], juce::var (1));
          } },
        { "read-only file", 4200,
          [] (ProgramHarness& h)
          {
              write (settingsOf (h), goodSettings);
              return chmod (settingsOf (h).getFullPathName().toRawUTF8(), 0444) == 0;
          },
          [] (ProgramHarness& h)
          {
              EXPECT_EQ (bytesOf (settingsOf (h)), goodSettings);
              EXPECT_EQ (modeOf (settingsOf (h)) & 07777, 0444u);
          } },
        { "read-only folder", 4200,
          [] (ProgramHarness& h)
          {
              write (settingsOf (h), goodSettings);
              return chmod (configOf (homeOf (h)).getFullPathName().toRawUTF8(), 0555) == 0 && runWithoutPrivileges (h);
          },
          [] (ProgramHarness& h)
          {
              EXPECT_EQ (bytesOf (settingsOf (h)), goodSettings);
              EXPECT_EQ (configOf (homeOf (h)).getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
              chmod (configOf (homeOf (h)).getFullPathName().toRawUTF8(), 0755);
          } },
        { "no home", 4200,
          [] (ProgramHarness& h)
          {
              h.unsetEnv = { "HOME" };
              return runWithoutPrivileges (h);
          },
          [] (ProgramHarness& h) { EXPECT_FALSE (homeOf (h).getChildFile (".config").exists()); } },
        { "home is a file", 4200,
          [] (ProgramHarness& h)
          {
              write (h.folder.getChildFile ("home-file"), "not a folder");
              h.env["HOME"] = h.folder.getChildFile ("home-file").getFullPathName().toStdString();
              return true;
          },
          [] (ProgramHarness& h) { EXPECT_EQ (bytesOf (h.folder.getChildFile ("home-file")), "not a folder"); } },
        { "linked file", 4200,
          [] (ProgramHarness& h)
          {
              const auto target = h.folder.getChildFile ("dotfiles/Brisqualen.settings");
              write (target, goodSettings);
              configOf (homeOf (h)).createDirectory();
              return symlink ("../../../dotfiles/Brisqualen.settings", settingsOf (h).getFullPathName().toRawUTF8()) == 0;
          },
          [] (ProgramHarness& h)
          {
              EXPECT_TRUE (S_ISLNK (modeOf (settingsOf (h))));
              savedAndKept (h.folder.getChildFile ("dotfiles/Brisqualen.settings"));
          } },
        { "user-dirs FIFO", 4200,
          [] (ProgramHarness& h)
          {
              write (settingsOf (h), goodSettings);
              return mkfifo (homeOf (h).getChildFile (".config/user-dirs.dirs").getFullPathName().toRawUTF8(), 0600) == 0;
          },
          [] (ProgramHarness& h) { savedAndKept (settingsOf (h)); } },
        { "user-dirs linked to dev-zero", 4200,
          [] (ProgramHarness& h)
          {
              write (settingsOf (h), goodSettings);
              return symlink ("/dev/zero", homeOf (h).getChildFile (".config/user-dirs.dirs").getFullPathName().toRawUTF8()) == 0;
          },
          [] (ProgramHarness& h) { savedAndKept (settingsOf (h)); } },
    };
}

class SettingsProgram : public ::testing::TestWithParam<SettingsCase> {};

TEST_P (SettingsProgram, StartsKeepsTheUsersFilesAndQuitsCleanly)
{
    const auto& c = GetParam();
    ProgramHarness h;
    if (! c.setUp (h))
        GTEST_SKIP() << "this system cannot stage the case";

    auto app = h.start ({});
    ASSERT_NE (h.waitForWindow (true, 15000), 0u) << "no window";
    juce::Thread::sleep (c.shotAfterMs);
    ASSERT_TRUE (app->running()) << "ended after its window came up";
    EXPECT_TRUE (h.screenshot (("settings-" + juce::String (c.name).replace (" ", "-") + ".png").toStdString()));

    auto quit = h.start ({ "--quit" }, "quit.txt");
    EXPECT_EQ (quit->wait (10000), 0);
    EXPECT_EQ (app->wait (10000), 0) << "no clean exit";
    c.check (h);
}

INSTANTIATE_TEST_SUITE_P (Cases, SettingsProgram, ::testing::ValuesIn (settingsCases()),
    [] (const auto& row) { return juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });
} // namespace
