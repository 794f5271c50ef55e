// DremView against a fake engine that records what it gets and answers synchronously, as the
// real one does, from inside the view's own send.

#include "DremView.h"
#include "UiProtocol.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Keeps JUCE initialised for the whole run, as googletest calls SetUp once before the first test
// and TearDown once after the last.
class JuceEnvironment : public ::testing::Environment
{
public:
    // Headless (DISPLAY none in CMakeLists.txt).
    void SetUp() override      { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override   { juce_.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

// Registered during static initialisation, so this file needs no main(). googletest takes
// ownership of the raw pointer.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Dispatches messages in 2 ms slices, so that timers fire while the test waits. A timeout is not
// reported: the caller has to assert what it waited for.
void pumpUntil (const std::function<bool()>& done, double timeoutMs)
{
    const auto end = nowMs() + timeoutMs;

    while (! done() && nowMs() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
}

void pumpFor (double ms)
{
    pumpUntil ([] { return false; }, ms);
}

// Messages from the view enter through handleUi and answers leave through send, which calls
// straight into the view. Both write to one log, so the order across the two directions can be
// checked.
struct FakeEngine
{
    struct Entry
    {
        juce::String what;   // "> type" from the view, "< type" to the view
        double time;
        juce::var message;
    };

    std::function<void (const juce::var&)> toView;
    std::vector<Entry> log;
    juce::String savedState;          // the settings value "uiState"
    bool answerReady = true;
    int answering = 0;                // > 0 while an answer is being delivered
    int sendsDuringAnswers = 0;
    std::function<void (const juce::var&)> onMessage;   // extra behaviour for one test

    void handleUi (const juce::var& m)
    {
        const auto type = m["type"].toString();
        // A message that arrives while send is on the stack was sent by the view from its own
        // message handler.
        sendsDuringAnswers += answering > 0 ? 1 : 0;
        log.push_back ({ "> " + type, nowMs(), m });

        if (type == "ready" && answerReady)
        {
            send (makeObject ({ { "type", "devices" }, { "inputs", juce::Array<juce::var>() }, { "selected", "*" } }));
            send (makeObject ({ { "type", "port" }, { "status", "ok" }, { "name", "Brisqualen Port" },
                                { "message", "" }, { "mode", "mpe" }, { "active", "mpe" } }));
            send (makeObject ({ { "type", "mts" }, { "status", "master" }, { "clients", 2 } }));
            // The state comes last, and startUpOrder relies on that. With nothing saved it is
            // void, as on a first start.
            send (makeObject ({ { "type", "state" },
                                { "state", savedState.isEmpty() ? juce::var() : juce::JSON::parse (savedState) } }));
        }
        else if (type == "saveState")
        {
            // Kept as text, so a restarted view gets its state through JSON. 15 decimal places
            // keep fractional cents from being rounded noticeably.
            savedState = juce::JSON::toString (m["state"], true, 15);
        }

        if (onMessage)
            onMessage (m);
    }

    void send (const juce::var& m)
    {
        // Logged before delivery, so whatever the view sends in reaction stands after it.
        log.push_back ({ "< " + m["type"].toString(), nowMs(), m });
        ++answering;
        if (toView)
            toView (m);
        --answering;
    }

    juce::StringArray types() const
    {
        juce::StringArray t;
        for (const auto& e : log)
            t.add (e.what);
        return t;
    }

    // The && lowers nth on matching entries only: with nth = 1 the first match sees 1 and is
    // passed over, the second sees 0 and is returned. The pointer goes into the vector, so it must
    // not be used after the log grows or is cleared.
    const Entry* find (const juce::String& what, int nth = 0) const
    {
        for (const auto& e : log)
            if (e.what == what && nth-- == 0)
                return &e;
        return nullptr;
    }

};

// A view bound to a fake engine the way NativeView binds it to the real one.
struct Linked
{
    FakeEngine& engine;
    std::unique_ptr<DremView> view;

    explicit Linked (FakeEngine& e) : engine (e)
    {
        view = std::make_unique<DremView> ([&e] (const juce::var& m) { e.handleUi (m); });
        // Checks for null because a test may reset the view while the engine is still linked. It
        // captures this, so a Linked must stay where it was built.
        engine.toView = [this] (const juce::var& m) { if (view != nullptr) view->handleEngineMessage (m); };
    }

    ~Linked()
    {
        // The engine can outlive this link and be linked again, so the callback holding this has
        // to go.
        engine.toView = nullptr;
        view.reset();
    }

    void startUp()
    {
        // saveState ends a start-up. After log.clear() the same call waits for the next save
        // instead. If none comes in 3 s it just returns, and the caller's check of the log fails.
        pumpUntil ([this] { return engine.find ("> saveState") != nullptr; }, 3000);
    }
};

// The first five entries come from a single call, ready with its answers; the last two follow
// later, each after its own delay.
const juce::StringArray startUpOrder { "> ready", "< devices", "< port", "< mts", "< state", "> setTuning", "> saveState" };
} // namespace

//==============================================================================
TEST (DremViewLink, StartUpOrderAndFirstSends)
{
    FakeEngine engine;
    Linked linked (engine);
    EXPECT_TRUE (engine.log.empty()) << "the constructor sends nothing";
    EXPECT_FALSE (linked.view->isEngineReady());

    linked.startUp();
    ASSERT_EQ (engine.types(), startUpOrder);
    EXPECT_TRUE (linked.view->isEngineReady());
    EXPECT_EQ (engine.sendsDuringAnswers, 0) << "the view sent from inside an answer";

    const double stateAt = engine.find ("< state")->time;
    // The tuning leaves 29 to 250 ms after the state and the save at least 299 ms after it, so the
    // engine has the tuning before the save.
    EXPECT_GE (engine.find ("> setTuning")->time - stateAt, 29.0);
    EXPECT_LT (engine.find ("> setTuning")->time - stateAt, 250.0);
    EXPECT_GE (engine.find ("> saveState")->time - stateAt, 299.0);

    const auto& tuning = engine.find ("> setTuning")->message;
    EXPECT_EQ (tuning["name"].toString(), juce::String::fromUTF8 ("Rast C (53-TET · AEU)"));
    EXPECT_TRUE (tuning["karar"].isInt());
    EXPECT_EQ ((int) tuning["karar"], 0);
    ASSERT_EQ (tuning["offsets"].size(), 128);
    // Offsets are cents away from equal temperament. Key 62 lies 9 of 53 steps above C: 1200 * 9 /
    // 53 = 203.774, less 200 for two semitones, leaves about 3.774.
    EXPECT_NEAR ((double) tuning["offsets"][62], 1200.0 * 9 / 53 - 200.0, 1e-9);

    // What the engine reported is kept.
    EXPECT_EQ (linked.view->getEngineStatus().portName, "Brisqualen Port");
    EXPECT_EQ (linked.view->getEngineStatus().outputMode, "mpe");
    EXPECT_EQ (linked.view->getEngineStatus().mtsClients, 2);

    // Then the view goes quiet and its timer stops.
    pumpFor (400);
    EXPECT_EQ (engine.log.size(), (size_t) startUpOrder.size());
    EXPECT_FALSE (linked.view->isTimerRunning());
}

TEST (DremViewLink, EditsComeBackAfterARestart)
{
    FakeEngine engine;

    {
        Linked first (engine);
        first.startUp();
        first.view->selectMakam (2);          // Hicaz on D
        first.view->selectNote (69);
        first.view->setSelectedCents (12.5);  // All octaves is on
        first.view->setLanguage ("tr");

        // Emptied so that startUp waits for the save caused by the edits and does not find the
        // earlier one.
        engine.log.clear();
        first.startUp();
        ASSERT_EQ (engine.types(), (juce::StringArray { "> setTuning", "> saveState" }))
            << "one send of each after a burst of edits";
    }

    // Taken before the second view starts, because that view saves too and overwrites savedState.
    const auto saved = juce::JSON::parse (engine.savedState);
    engine.log.clear();

    Linked second (engine);
    second.startUp();
    ASSERT_EQ (engine.types(), startUpOrder);

    const auto& view = *second.view;
    EXPECT_EQ (view.getLanguage(), "tr");
    EXPECT_EQ (view.getTuning().source.makamIndex, 2);
    EXPECT_EQ (view.getTuning().karar, 2);
    EXPECT_EQ (view.getTuning().selectedNote, 69);
    EXPECT_EQ (view.getCurrentTab(), 0);
    EXPECT_DOUBLE_EQ (view.getTuning().keyOffsets[69], 12.5);
    EXPECT_DOUBLE_EQ (view.getTuning().keyOffsets[57], 12.5);

    const auto& tuning = engine.find ("> setTuning")->message;
    EXPECT_EQ (tuning["name"].toString(), juce::String::fromUTF8 ("Hicaz D (53 drem · AEU)"));
    EXPECT_EQ ((int) tuning["karar"], 2);
    EXPECT_DOUBLE_EQ ((double) tuning["offsets"][69], 12.5);
    // Loading and saving again has to give the same text, or the state would drift with each
    // restart.
    EXPECT_EQ (juce::JSON::toString (engine.find ("> saveState")->message["state"], true, 15),
               juce::JSON::toString (saved, true, 15));
}

TEST (DremViewLink, NothingGoesOutBeforeReadyThenTheFallbackSendsTheEdits)
{
    FakeEngine engine;
    engine.answerReady = false;
    Linked linked (engine);

    pumpUntil ([&] { return engine.find ("> ready") != nullptr; }, 1000);
    linked.view->setSelectedCents (30.0);
    linked.view->shiftOctave (1);

    // Long enough for both usual delays to run out, but short of the 800 ms fallback checked
    // below.
    pumpFor (600);
    EXPECT_EQ (engine.types(), juce::StringArray { "> ready" });
    EXPECT_FALSE (linked.view->isEngineReady());

    linked.startUp();
    ASSERT_EQ (engine.types(), (juce::StringArray { "> ready", "> setTuning", "> saveState" }));
    EXPECT_TRUE (linked.view->isEngineReady());
    // The fallback comes 800 ms after ready, and the tuning's usual delay is added to it.
    EXPECT_GE (engine.find ("> setTuning")->time - engine.find ("> ready")->time, 800.0 + 29.0);
    EXPECT_DOUBLE_EQ ((double) engine.find ("> setTuning")->message["offsets"][64], 30.0);
    EXPECT_EQ ((int) engine.find ("> saveState")->message["state"]["oct"], 5);
}

TEST (DremViewLink, NestedAnswersAreHandledSafely)
{
    // An engine that answers twice and pushes status from inside every send of the view.
    FakeEngine engine;
    bool answeredTwice = false;
    engine.onMessage = [&] (const juce::var& m)
    {
        const auto type = m["type"].toString();

        // std::exchange sets the flag before the nested call, so the second ready does not recurse
        // again. It runs after send has returned, so it is not counted as a send during an answer.
        if (type == "ready" && ! std::exchange (answeredTwice, true))
            engine.handleUi (m);   // as if "ready" came twice: a second full answer

        if (type == "setTuning")
        {
            engine.send (makeObject ({ { "type", "port" }, { "status", "error" } }));
            engine.send (makeObject ({ { "type", "note" }, { "key", 61 }, { "vel", 90 }, { "on", true } }));
        }
    };

    engine.savedState = R"({"v": 1, "src": {"type": "makam", "i": 16}, "tonic": 7, "lang": "tr"})";
    Linked linked (engine);
    linked.startUp();

    // port and note stand between setTuning and saveState because the engine sends them before the
    // view's setTuning call has returned.
    EXPECT_EQ (engine.types().joinIntoString ("|"),
               "> ready|< devices|< port|< mts|< state|> ready|< devices|< port|< mts|< state"
               "|> setTuning|< port|< note|> saveState");
    EXPECT_EQ (engine.sendsDuringAnswers, 0) << "the view sent from inside an answer";
    EXPECT_EQ (linked.view->getTuning().source.makamIndex, 16);
    EXPECT_EQ (linked.view->getTuning().karar, 7);
    EXPECT_EQ (linked.view->getCurrentTab(), 1);
    EXPECT_EQ (linked.view->getEngineStatus().portStatus, "error");
    EXPECT_EQ (linked.view->getEngineStatus().portName, "Brisqualen Port");
    EXPECT_EQ (linked.view->getHeldCount (61), 1);
    EXPECT_EQ ((int) engine.find ("> saveState")->message["state"]["tonic"], 7);
    EXPECT_EQ (engine.find ("> setTuning")->message["name"].toString(),
               juce::String::fromUTF8 ("Beyati G (24 eşit · Arap)"));
}

TEST (DremViewLink, ViewDeletedInsideItsOwnSendStopsCleanly)
{
    // The view is destroyed while its own send is on the stack, once in its first message and once
    // in the delayed one that follows the answers.
    for (const char* deleteOn : { "ready", "setTuning" })
    {
        SCOPED_TRACE (deleteOn);
        FakeEngine engine;
        Linked linked (engine);
        engine.onMessage = [&] (const juce::var& m)
        {
            if (m["type"].toString() == deleteOn)
                linked.view.reset();
        };

        pumpUntil ([&] { return linked.view == nullptr; }, 2000);
        ASSERT_EQ (linked.view, nullptr);
        const auto sent = engine.log.size();
        // Longer than the delay before a save, so a timer that outlived the view would show in the
        // log.
        pumpFor (400);
        EXPECT_EQ (engine.log.size(), sent) << "a deleted view sent something";
        EXPECT_EQ (engine.find ("> saveState"), nullptr);
    }
}

TEST (DremViewLink, EngineMessagesWithBadFieldsAreIgnored)
{
    FakeEngine engine;
    Linked linked (engine);
    linked.startUp();
    auto& view = *linked.view;

    auto note = [&] (juce::var key, juce::var vel, juce::var on)
    {
        view.handleEngineMessage (makeObject ({ { "type", "note" }, { "key", key }, { "vel", vel }, { "on", on } }));
    };

    // Two keys just outside 0 to 127, then a string, a double and a void. A key must be an integer
    // by type, so even 60.0 does not count as 60.
    for (const auto& key : { juce::var (128), juce::var (-1), juce::var ("60"), juce::var (60.0), juce::var() })
        note (key, 100, true);
    for (int k = 0; k < 128; ++k)
        ASSERT_EQ (view.getHeldCount (k), 0);

    note (60, 100, true);
    // A 64-bit integer is accepted like an int. The count is now 2; velocity 0 takes it to 1, the
    // first note-off to 0, and the second leaves it there.
    note (juce::var ((juce::int64) 60), 100, true);
    EXPECT_EQ (view.getHeldCount (60), 2);
    note (60, 0, true);                        // a note-on with velocity 0 releases
    note (60, 100, false);
    note (60, 100, false);                     // nothing left to release
    EXPECT_EQ (view.getHeldCount (60), 0);

    // Mode names are case-sensitive. An unknown value or a missing name leaves what the start-up
    // answer set.
    view.handleEngineMessage (makeObject ({ { "type", "port" }, { "status", "ok" }, { "mode", "MPE" }, { "active", "x" } }));
    EXPECT_EQ (view.getEngineStatus().portName, "Brisqualen Port");
    EXPECT_EQ (view.getEngineStatus().outputMode, "mpe");
    EXPECT_EQ (view.getEngineStatus().activeOutput, "mpe");
    // A missing status, unlike a missing name, does not keep the old value but empties it.
    view.handleEngineMessage (makeObject ({ { "type", "port" } }));
    EXPECT_EQ (view.getEngineStatus().portStatus, "");

    // Without a clients field the count drops to 0 and does not stay at the 2 from start-up.
    view.handleEngineMessage (makeObject ({ { "type", "mts" }, { "status", "other-master" } }));
    EXPECT_EQ (view.getEngineStatus().mtsStatus, "other-master");
    EXPECT_EQ (view.getEngineStatus().mtsClients, 0);

    const auto before = view.getTuning().keyOffsets;
    // A type meant for the engine, an object without a type, a number and a void: none may change
    // the tuning.
    for (const auto& m : { makeObject ({ { "type", "setTuning" } }), makeObject ({ { "kind", "state" } }), juce::var (3), juce::var() })
        view.handleEngineMessage (m);
    EXPECT_EQ (view.getTuning().keyOffsets, before);

    engine.log.clear();
    pumpFor (400);
    EXPECT_TRUE (engine.log.empty()) << "engine messages schedule no sends";
}

TEST (DremViewLink, RendersWithoutAWindow)
{
    FakeEngine engine;
    Linked linked (engine);
    linked.startUp();
    linked.view->setLanguage ("tr");
    linked.view->setSelectedCents (-3.25);

    const auto image = linked.view->createComponentSnapshot (linked.view->getLocalBounds());
    EXPECT_EQ (image.getWidth(), 820);
    EXPECT_EQ (image.getPixelAt (2, 2), palette::bg);

    // Set BRISQUALEN_SNAPSHOT_DIR to look at the picture.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("BRISQUALEN_SNAPSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("dremview.png"));
        // A JUCE FileOutputStream opens an existing file at its end, so without these two calls a
        // new picture would be appended to the old one.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

TEST (DremViewLink, SettingsProblemsShowAsErrorToastsInTheViewsLanguage)
{
    FakeEngine engine;
    Linked linked (engine);
    linked.startUp();
    auto& view = *linked.view;

    view.handleEngineMessage (protocol::makeSettings (protocol::SettingsProblem::movedAside, "Brisqualen.settings.damaged"));
    EXPECT_EQ (view.getStatusText(), "Settings could not be read; kept as Brisqualen.settings.damaged");
    view.handleEngineMessage (protocol::makeSettings (protocol::SettingsProblem::cannotSave, {}));
    EXPECT_EQ (view.getStatusText(), "Settings cannot be saved");
    // An unknown problem shows no text of its own, so the previous one stays.
    view.handleEngineMessage (makeObject ({ { "type", "settings" }, { "problem", "other" } }));
    EXPECT_EQ (view.getStatusText(), "Settings cannot be saved");

    view.setLanguage ("tr");
    view.handleEngineMessage (protocol::makeSettings (protocol::SettingsProblem::cannotSave, {}));
    EXPECT_EQ (view.getStatusText(), juce::String::fromUTF8 ("Ayarlar kaydedilemiyor"));
}
