#include "SendScheduler.h"

SendScheduler::SendScheduler (Clock clockToUse)
    : clock (std::move (clockToUse))
{
    jassert (clock != nullptr);
}

// A time of 0 means "none", so a moment that lands on 0 after a wrap is taken as 1 ms later.
void SendScheduler::scheduleBoth (juce::uint32 now)
{
    sendTuningAt = stamp (now + tuningDelayMs);
    saveStateAt = stamp (now + saveDelayMs);
}

void SendScheduler::changed (bool sendTuning)
{
    if (! ready)
        return;

    const auto now = clock();

    if (sendTuning)
        sendTuningAt = stamp (now + tuningDelayMs);

    saveStateAt = stamp (now + saveDelayMs);
}

void SendScheduler::readySent()
{
    readySentAt = stamp (clock());
}

void SendScheduler::stateReceived()
{
    ready = true;
    scheduleBoth (clock());
}

// Due once now has passed due by less than half the counter's range.
bool SendScheduler::reached (juce::uint32 now, juce::uint32 due) noexcept
{
    return (juce::uint32) (now - due) < 0x80000000u;
}

SendScheduler::Due SendScheduler::poll()
{
    Due due;
    const auto now = clock();

    if (! ready && readySentAt != 0 && (juce::uint32) (now - readySentAt) > readyFallbackMs)
    {
        ready = true;
        due.becameReady = true;
        scheduleBoth (now);
    }

    if (sendTuningAt != 0 && reached (now, sendTuningAt))
    {
        sendTuningAt = 0;
        due.sendTuning = true;
    }

    if (saveStateAt != 0 && reached (now, saveStateAt))
    {
        saveStateAt = 0;
        due.saveState = true;
    }

    return due;
}
