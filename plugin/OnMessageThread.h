#pragma once

// Runs a call on the message thread and waits for it. A VST3 host may call prepareToPlay,
// releaseResources, getStateInformation and the destructor on a thread of its own, while
// the hosted copies expect every such call on the message thread. The wait is bounded: a
// message thread that does not take the call up in time (blocked, or waiting for the
// caller) leaves it to the caller's fallback, and the call never runs late.

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

/** How long a call from another thread waits for the message thread to begin it. */
constexpr int messageThreadWaitMs = 10000;

/** Runs fn, catching whatever it throws: nothing escapes into the message loop or the host. */
inline void runGuarded (const std::function<void()>& fn) noexcept
{
    try
    {
        fn();
    }
    catch (...)
    {
    }
}

/** Runs fn at once on the message thread (or a thread holding its lock, or when there is
    no message manager); from any other thread it is posted there and waited for. False
    when the message thread did not begin it within timeoutMs: fn then never runs. Once
    begun, it is waited for to its end.
*/
inline bool runOnMessageThread (std::function<void()> fn, int timeoutMs = messageThreadWaitMs)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->currentThreadHasLockedMessageManager())
    {
        runGuarded (fn);
        return true;
    }

    enum class Stage { posted, running, done, abandoned };

    struct Job
    {
        std::mutex lock;
        std::condition_variable changed;
        Stage stage = Stage::posted;
        std::function<void()> fn;
    };

    auto job = std::make_shared<Job>();
    job->fn = std::move (fn);

    const bool posted = juce::MessageManager::callAsync ([job]
    {
        {
            const std::lock_guard<std::mutex> sl (job->lock);
            if (job->stage == Stage::abandoned)
                return;
            job->stage = Stage::running;
        }

        runGuarded (job->fn);

        const std::lock_guard<std::mutex> sl (job->lock);
        job->stage = Stage::done;
        job->changed.notify_all();
    });

    if (! posted)
        return false;

    std::unique_lock<std::mutex> sl (job->lock);

    if (! job->changed.wait_for (sl, std::chrono::milliseconds (timeoutMs), [&] { return job->stage != Stage::posted; }))
    {
        job->stage = Stage::abandoned;
        return false;
    }

    job->changed.wait (sl, [&] { return job->stage == Stage::done; });
    return true;
}
