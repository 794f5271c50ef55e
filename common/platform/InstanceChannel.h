#pragma once

// One running instance per user: a later start hands its command line to the first one.
//
//     platform::InstanceChannel channel ("Brisqualen");
//     if (channel.claim (commandLine) == platform::InstanceChannel::Claim::handedOver)
//         return quit();
//     channel.startListening ([this] (const juce::String& line) { anotherInstanceStarted (line); });
//
// Windows: JUCE's own single-instance mechanism does all of this, so claim answers `first`
// and nothing listens. Linux: JUCE takes a lock there but never hands a command line over
// (and its lock file is shared by all users), so this class does it itself: an flock'ed
// lock file and an AF_UNIX socket in a folder only the user can enter ($XDG_RUNTIME_DIR,
// else /tmp/<name>-<uid> with mode 0700); only peers of the same user are accepted.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace platform
{

class InstanceChannel
{
public:
    enum class Claim
    {
        first,       ///< no other instance: this process is the one (or the channel is unusable)
        handedOver   ///< another instance runs and got the command line: end this process
    };

    explicit InstanceChannel (const juce::String& appName);
    ~InstanceChannel();   // stops listening and removes the socket

    /** True where JUCE's own mechanism hands command lines over (Windows). */
    static bool handledByJuce();

    /** Takes the per-user instance lock, or, when another instance holds it, sends it
        `commandLine` and answers handedOver. Message thread, at most once.
    */
    Claim claim (const juce::String& commandLine);

    /** After claim answered first: passes every later start's command line to `onCommandLine`,
        on the message thread. Nothing happens where the channel could not be set up.
    */
    void startListening (std::function<void (const juce::String&)> onCommandLine);

    /** The folder holding the lock and the socket; an invalid File when no safe one exists. */
    static juce::File runtimeFolder (const juce::String& appName);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};

} // namespace platform
