// NativeView on the real Engine, over fake MIDI devices and a throw-away settings file.

#include "NativeView.h"
#include "EngineFixture.h"

#include <cstdlib>

namespace
{
void pumpUntil (const std::function<bool()>& done, double timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
}

class NativeViewTest : public EngineTest
{
public:
    juce::var savedState() const   { return juce::JSON::parse (settings->getValue ("uiState")); }

    // Waits until the view has saved a state holding the given offset for key 64.
    bool waitForSaved (double key64)
    {
        auto saved = [&]
        {
            const auto* offsets = savedState()["offsets"].getArray();
            return offsets != nullptr && offsets->size() == 128
                && std::abs ((double) offsets->getReference (64) - key64) < 1e-9;
        };
        pumpUntil (saved, 3000);
        return saved();
    }
};
} // namespace

TEST_F (NativeViewTest, StartsUpAgainstTheEngineAndKeepsItsEditsAcrossARestart)
{
    auto& e = start();
    const double rastE = 1200.0 * 17 / 53 - 400.0;

    {
        NativeView view (e);
        EXPECT_EQ (view.getWidth(), 820);
        ASSERT_TRUE (waitForSaved (rastE));
        EXPECT_TRUE (e.uiReady);
        EXPECT_EQ (e.tuningNameInForce(), juce::String::fromUTF8 ("Rast C (53-TET · AEU)"));
        EXPECT_EQ (view.getEngineStatus().portStatus, "ok");
        EXPECT_EQ (view.getEngineStatus().portName, "loopMIDI Brisqualen");

        view.selectMakam (16);                 // Bayati on D
        view.selectNote (64);
        view.setSelectedCents (-7.5);
        ASSERT_TRUE (waitForSaved (-7.5));
        pumpUntil ([&] { return e.tuning()[64] == -7.5; }, 1000);
        EXPECT_DOUBLE_EQ (e.tuning()[64], -7.5);
    }

    EXPECT_FALSE ((bool) e.uiCallback) << "the view left its callback behind";
    e.pushStatus();                            // reaches no one

    // A new engine on the same settings file, as at the next start of the program.
    engine.reset();
    auto& again = start();
    NativeView view (again);
    pumpUntil ([&] { return view.isEngineReady() && again.tuning()[64] == -7.5; }, 3000);
    EXPECT_EQ (view.getTuning().source.makamIndex, 16);
    EXPECT_EQ (view.getTuning().karar, 2);
    EXPECT_DOUBLE_EQ (view.getTuning().keyOffsets[64], -7.5);
    EXPECT_DOUBLE_EQ (again.tuning()[64], -7.5);
    EXPECT_EQ (again.tuningNameInForce(), juce::String::fromUTF8 ("Bayati D (24-EDO · Arabic)"));
}
