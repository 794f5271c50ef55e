#pragma once

// Runs a call on the message thread and waits for it. A VST3 host may call prepareToPlay,
// releaseResources, getStateInformation and the destructor on a thread of its own, while
// the hosted copies expect every such call on the message thread.

#include <juce_events/juce_events.h>

#include <functional>

/** Runs fn at once on the message thread (or a thread holding its lock, or when there is
    no message manager); from any other thread it is posted there and waited for.
*/
inline void runOnMessageThread (const std::function<void()>& fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->currentThreadHasLockedMessageManager())
    {
        fn();
        return;
    }

    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&fn, &done]
    {
        fn();
        done.signal();
    });
    done.wait();
}
