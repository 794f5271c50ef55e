// The self-test run in-process, on the fake MIDI ports and the MTS-ESP stand-in.

#include "FakeMidiPorts.h"
#include "MtsStandIn.h"
#include "SelfTest.h"
#include "Tray.h"

#include <gtest/gtest.h>

namespace
{
// Returns the log's non-empty lines without their time stamps, so that tests can compare messages
// by exact text and by position. A line lacking "] " would stay in the list as an empty string,
// keeping the positions of the others.
juce::StringArray loggedMessages (const juce::File& log)
{
    juce::StringArray out;
    out.addLines (log.loadFileAsString());
    out.removeEmptyStrings();
    for (auto& l : out)
        l = l.fromFirstOccurrenceOf ("] ", false, false);
    return out;
}

// Gives each test its own settings file, log file and fake ports. The tests build MtsEsp and
// Engine themselves, as locals, so both are gone before the fixture is torn down.
class SelfTestRunFixture : public ::testing::Test
{
protected:
    SelfTestRunFixture()
    {
        settingsFile = juce::File::createTempFile (".settings");
        settings = std::make_unique<juce::PropertiesFile> (settingsFile, juce::PropertiesFile::Options());
        logFile = juce::File::createTempFile (".log");
    }

    ~SelfTestRunFixture() override
    {
        // The log lets go of its file first. The settings object is then destroyed before its file
        // is deleted, because a PropertiesFile saves pending changes in its destructor and would
        // otherwise write the file again.
        beginSelfTestLog ({}, false);
        settings.reset();
        settingsFile.deleteFile();
        logFile.deleteFile();
    }

    // Declared first, so it is destroyed last and JUCE stays initialised while the other members
    // go away.
    juce::ScopedJuceInitialiser_GUI juce;
    MtsStandIn standIn;
    juce::File settingsFile, logFile;
    std::unique_ptr<juce::PropertiesFile> settings;
    FakeMidiPorts ports;
};

TEST_F (SelfTestRunFixture, TestNoteBytesAreLoggedInMtsMode)
{
    settings->setValue ("outputMode", "mts");
    ports.setOutputs ({ { "loopMIDI Brisqualen", "out-1" } });
    MtsEsp mts;
    Engine engine (*settings, ports, mts);
    ASSERT_EQ (engine.mtsStatus(), "master");

    // The log must be open before the run starts, as the first messages checked below come from
    // these two calls.
    beginSelfTestLog (logFile, false);
    startSelfTestRun (engine, mts);
    EXPECT_TRUE (engine.selfTestLock);

    int lastSlot = 0, releases = 0;
    // Walks a 6 s run through its three cases: 2900 is before the first slot, 3000 plays the note
    // and calls the release callback once, and 6000 ends the run without a second note, since it
    // is past the 4500 ms limit.
    EXPECT_FALSE (selfTestTick (engine, 6, 2900, lastSlot, [&] { ++releases; }));
    EXPECT_FALSE (selfTestTick (engine, 6, 3000, lastSlot, [&] { ++releases; }));
    EXPECT_EQ (releases, 1);
    engine.noteOff (64);   // what the scheduled release does
    EXPECT_TRUE (selfTestTick (engine, 6, 6000, lastSlot, [&] { ++releases; }));
    EXPECT_EQ (releases, 1);

    const auto log = loggedMessages (logFile);
    ASSERT_GE (log.size(), 5);
    EXPECT_EQ (log[0], "selftest start");
    EXPECT_EQ (log[1], "output port: open");
    EXPECT_TRUE (log[2].startsWith ("mts: master ipc=yes clients=0 key64 offset=-15.094 cents, freq=326.7661 Hz")) << log[2];

    const int note = log.indexOf ("test note on 64");
    ASSERT_GE (note, 0) << log.joinIntoString ("\n");
    EXPECT_EQ (log[note + 1], "port <- 90 40 64");
    // MIDI allows two ways to end a note, a note-off (80) or a note-on with velocity 0 (90 .. 00),
    // and either is accepted here.
    EXPECT_TRUE (log[note + 2] == "port <- 80 40 00" || log[note + 2] == "port <- 90 40 00") << log[note + 2];
    EXPECT_EQ (log[log.size() - 1], "result: port=ok mts=master clients=0 uiReady=no");

    // What the log shows is exactly what reached the port once the tap was in (the mode
    // set-up at opening came before).
    juce::StringArray portLines;
    for (const auto& l : log)
        if (l.startsWith ("port <- "))
            portLines.add (l);
    const auto sent = ports.sent();
    ASSERT_LE ((size_t) portLines.size(), sent.size());
    const auto first = sent.size() - (size_t) portLines.size();
    for (size_t i = first; i < sent.size(); ++i)
        EXPECT_EQ (portLines[(int) (i - first)], formatPortBytes (sent[i]));
}

TEST_F (SelfTestRunFixture, ViewCannotRetuneDuringTheRun)
{
    MtsEsp mts;
    Engine engine (*settings, ports, mts);
    beginSelfTestLog (logFile, false);
    startSelfTestRun (engine, mts);
    // Taken after the run has started, so that a tuning set by the start itself does not count as
    // a change.
    const auto before = engine.tuning();

    // The object is reference-counted and the juce::var passed to handleUi takes it over, so there
    // is no delete.
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", "setTuning");
    juce::Array<juce::var> offsets;
    for (int i = 0; i < 128; ++i)
        offsets.add (50.0);
    o->setProperty ("offsets", offsets);
    o->setProperty ("name", "Other");
    engine.handleUi (juce::var (o));

    EXPECT_EQ (engine.tuning(), before);
    EXPECT_TRUE (loggedMessages (logFile).joinIntoString ("\n").contains ("(ignored: self-test lock)"));
}

// No output is set on the fake ports, so the run has to report the missing port, still log its
// note and end with port=error, without claiming that bytes were sent.
TEST_F (SelfTestRunFixture, WithoutPortTheNoteLeavesNoByteLines)
{
    MtsEsp mts;
    Engine engine (*settings, ports, mts);
    beginSelfTestLog (logFile, false);
    startSelfTestRun (engine, mts);
    int lastSlot = 0;
    selfTestTick (engine, 6, 3000, lastSlot, {});
    EXPECT_TRUE (selfTestTick (engine, 6, 6000, lastSlot, {}));

    const auto log = loggedMessages (logFile);
    EXPECT_EQ (log[1], "output port: MISSING (no loopMIDI port named \"Brisqualen\")");
    EXPECT_TRUE (log.contains ("test note on 64"));
    for (const auto& l : log)
        EXPECT_FALSE (l.startsWith ("port <- ")) << l;
    EXPECT_TRUE (log[log.size() - 1].startsWith ("result: port=error mts=master clients=0"));
}

//==============================================================================
TEST (TrayIcon, IsTheLogoOnItsPlateIn32x32Argb)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto icon = makeTrayIconImage();
    ASSERT_EQ (icon.getWidth(), 32);
    ASSERT_EQ (icon.getHeight(), 32);
    EXPECT_EQ (icon.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (icon.getPixelAt (0, 0).getAlpha(), 0);      // the plate's rounded corner
    EXPECT_EQ (icon.getPixelAt (3, 16).getAlpha(), 255);   // the plate
    EXPECT_EQ (icon.getPixelAt (31, 31).getAlpha(), 0);

    const juce::File dir (BRISQUALEN_SCREENSHOT_DIR);
    dir.createDirectory();
    const auto png = dir.getChildFile ("tray-icon-32.png");
    // A FileOutputStream on an existing file starts writing at its end, so an old picture would
    // stay in front of the new one.
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (icon, out));
}

TEST (TrayMenu, SpeaksTheSavedViewLanguage)
{
    // The settings file schedules its save on a timer, which wants a message manager.
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto file = juce::File::createTempFile (".settings");
    juce::PropertiesFile settings (file, juce::PropertiesFile::Options());
    EXPECT_EQ (Tray::menuTexts (nullptr), juce::StringArray ("Show", "Quit"));
    EXPECT_EQ (Tray::menuTexts (&settings), juce::StringArray ("Show", "Quit"));
    settings.setValue ("uiState", "{\"v\":1,\"lang\":\"tr\"}");
    EXPECT_EQ (Tray::menuTexts (&settings),
               juce::StringArray (juce::String::fromUTF8 ("G\xc3\xb6ster"), juce::String::fromUTF8 ("\xc3\x87\xc4\xb1k\xc4\xb1\xc5\x9f")));
    // Cut-off JSON has to fall back to the English texts, just like missing settings or a missing
    // uiState.
    settings.setValue ("uiState", "{\"lang\":");
    EXPECT_EQ (Tray::menuTexts (&settings), juce::StringArray ("Show", "Quit"));
    // settings is destroyed after the file is deleted; clearing the flag keeps its destructor from
    // saving the file back to disk.
    settings.setNeedsToBeSaved (false);
    file.deleteFile();
}
} // namespace
