/*
 * Drives a running engine through a self-test: one call sets it up, then repeated ticks play notes
 * and finally report. Timing decisions come from selfTestStep, and the caller keeps the slot
 * between ticks.
 */
#include "SelfTest.h"

//==============================================================================
void startSelfTestRun (Engine& engine, MtsEsp& mts)
{
    // Sink and tap go in before the tuning is set, so what that step reports or sends is logged
    // too.
    engine.logSink = selfTestLog;
    engine.setRawOutTap (logPortBytes);

    KeyOffsets rast {};
    makeKeyOffsets (rast, builtInMakams()[0].cents, 0);
    engine.setTuning (rast, "Rast", 0);
    engine.selfTestLock = true;

    selfTestLog (portStatusLine (engine.isPortOpen()));
    selfTestLog (mtsStatusLine (engine.mtsStatus(), mts.hasIpc(), engine.mtsClientCount(), engine.tuning()[64]));
}

bool selfTestTick (Engine& engine, int seconds, juce::uint32 elapsedMs, int& lastTestNoteSlot,
                   const std::function<void()>& scheduleRelease)
{
    const auto step = selfTestStep (elapsedMs, lastTestNoteSlot, seconds);
    if (step.playNote)
    {
        // Remembered by the caller so that later ticks in the same three seconds do not play the
        // note again.
        lastTestNoteSlot = step.slot;
        selfTestLog ("test note on 64");
        engine.noteOn (64, 100);
        if (scheduleRelease)
            scheduleRelease();
    }
    if (step.finish)
    {
        selfTestLog (resultLine (engine.isPortOpen(), engine.mtsStatus(), engine.mtsClientCount(), engine.uiReady));
        return true;
    }
    return false;
}
