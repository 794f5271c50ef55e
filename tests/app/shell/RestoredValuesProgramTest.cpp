// The real program under Xvfb restoring values from its settings file: a view state with
// hostile numbers or values of the wrong type, and an output mode it does not know. What it
// shows and saves back stays in range; the engine plays the mode the view shows.

#include "ProgramFiles.h"

#include "MtsStandIn.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace program_files;

namespace
{
std::string offsets (double even, double odd)
{
    std::string text = "[";
    for (int k = 0; k < 128; ++k)
        text += (k > 0 ? "," : "") + std::string (k % 2 == 0 ? juce::String (even, 0, false).toStdString()
                                                               : juce::String (odd, 0, false).toStdString());
    return text + "]";
}

struct StateCase
{
    const char* name;
    std::string uiState;
    const char* sourceType;    // of the state saved back
    int makam;                 // its "i" for a makam source
    const char* presetName;    // its "name" for a preset source
    int tonic;
    double offsetLimit;        // every saved offset within ±this
};

void PrintTo (const StateCase& c, std::ostream* os) { *os << c.name; }

const std::string twelve = "[0,100,200,300,400,500,600,700,800,900,1000,1100]";

const StateCase stateCases[] = {
    { "offsets of plus and minus 1e308", "{\"v\":1,\"src\":{\"type\":\"makam\",\"i\":3},\"tonic\":2,\"sel\":64,\"oct\":4,\"all\":true,\"offsets\":"
                                         + offsets (1e308, -1e308) + ",\"lang\":\"en\"}", "makam", 3, "", 2, 6400.0 },
    { "a makam index of 1e300", "{\"v\":1,\"src\":{\"type\":\"makam\",\"i\":1e300},\"tonic\":5,\"lang\":\"en\"}", "makam", 0, "", 5, 200.0 },
    // Beyond int: a cast would wrap them to 3 and to 1.
    { "a makam index beyond int", "{\"v\":1,\"src\":{\"type\":\"makam\",\"i\":4294967299},\"tonic\":6}", "makam", 0, "", 6, 200.0 },
    { "a version beyond int", "{\"v\":4294967297,\"src\":{\"type\":\"makam\",\"i\":4},\"tonic\":7}", "makam", 0, "", 0, 200.0 },
    { "a version of 1e300", "{\"v\":1e300,\"src\":{\"type\":\"makam\",\"i\":4},\"tonic\":7}", "makam", 0, "", 0, 200.0 },
    { "a makam index as a whole double", "{\"v\":1,\"src\":{\"type\":\"makam\",\"i\":24.0},\"tonic\":1}", "makam", 24, "", 1, 200.0 },
    { "a preset name that is an object", "{\"v\":1,\"src\":{\"type\":\"preset\",\"name\":{\"a\":1},\"family\":[\"ar\"],\"file\":{},\"cents\":"
                                         + twelve + "},\"tonic\":4}", "preset", 0, "", 4, 1.0 },
};

class RestoredStateProgram : public ::testing::TestWithParam<StateCase>
{
protected:
    ProgramHarness h;
};
} // namespace

TEST_P (RestoredStateProgram, ShowsAndSavesBackOnlyCheckedValues)
{
    const auto& c = GetParam();
    place (settings (h), settingsWith ({ { "outputMode", "mpe" }, { "uiState", c.uiState } }));

    auto app = h.start ({});
    ASSERT_NE (h.waitForWindow (true), 0u) << "no window";
    juce::Thread::sleep (1200);   // restored, then saved back 300 ms after "ready"
    EXPECT_TRUE (h.screenshot (("restored-" + juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 ").replace (" ", "-")
                                + ".png").toStdString()));
    ASSERT_TRUE (quit (h, *app)) << "no clean exit";

    const auto state = savedState (h);
    ASSERT_TRUE (state.isObject());
    EXPECT_EQ ((int) state["v"], 1);
    const auto src = state["src"];
    EXPECT_EQ (src["type"].toString(), c.sourceType);
    if (juce::String (c.sourceType) == "makam")
        EXPECT_EQ ((int) src["i"], c.makam);
    else
    {
        ASSERT_TRUE (src["name"].isString());
        EXPECT_EQ (src["name"].toString(), c.presetName);
        EXPECT_EQ (src["family"].toString(), "tr");
        EXPECT_EQ (src["file"].toString(), "");
    }
    EXPECT_EQ ((int) state["tonic"], c.tonic);

    const auto* saved = state["offsets"].getArray();
    ASSERT_NE (saved, nullptr);
    ASSERT_EQ (saved->size(), 128);
    for (const auto& o : *saved)
    {
        const auto x = (double) o;
        EXPECT_TRUE (std::isfinite (x));
        EXPECT_LE (std::abs (x), c.offsetLimit);
    }
    EXPECT_EQ (savedValue (h, "outputMode"), "mpe");   // the other values stay
}

INSTANTIATE_TEST_SUITE_P (Cases, RestoredStateProgram, ::testing::ValuesIn (stateCases),
    [] (const auto& row) { return juce::String (row.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789").toStdString(); });

//==============================================================================
// The view shows a stored mode it does not know as "auto"; the engine must play it so: MTS-ESP
// while a client listens, MPE again once none does. Seen in a self-test's log.
namespace
{
class StoredModeProgram : public ::testing::TestWithParam<const char*> {};
} // namespace

TEST_P (StoredModeProgram, UnknownModeIsPlayedAsAuto)
{
    MtsStandIn mts;
    ProgramHarness h;
    place (settings (h), settingsWith ({ { "outputMode", GetParam() } }));

    MtsPeer synth;
    ASSERT_EQ (synth.ask ("client"), "ok");
    auto run = h.start ({ "--selftest", "6" });
    for (int i = 0; i < 100 && ! h.logFile.loadFileAsString().contains ("output mode: "); ++i)
        juce::Thread::sleep (50);
    juce::Thread::sleep (500);
    ASSERT_EQ (synth.ask ("unclient"), "ok");
    ASSERT_EQ (run->wait (30000), 0);

    const auto log = h.logFile.loadFileAsString();
    const auto toMts = log.indexOf ("output mode: auto -> mts");
    EXPECT_GE (toMts, 0) << log;
    EXPECT_GT (log.indexOf ("output mode: auto -> mpe"), toMts) << log;
    EXPECT_TRUE (log.contains ("mts: master ")) << log;
}

INSTANTIATE_TEST_SUITE_P (Modes, StoredModeProgram, ::testing::Values ("xyz", "MPE", "auto"),
    [] (const auto& row) { return std::string (row.param); });
