#pragma once

// One running instance per user: a later start hands its command line to the first one.
//
//     platform::InstanceChannel channel ("Brisqualen", asksRunningInstanceToQuit);
//     if (channel.claim (arguments) != platform::InstanceChannel::Claim::first)
//         return quit();
//     channel.startListening ([this] (const juce::StringArray& args) { handleSecondStart (args); });
//
// Windows: JUCE's own single-instance mechanism does all of this, so claim answers `first`
// and nothing listens. Linux: JUCE takes a lock there but never hands a command line over
// (and its lock file is shared by all users), so this class does it itself: an flock'ed
// lock file and an AF_UNIX socket in a folder that only the user controls, and only peers
// of the same user are accepted. The arguments travel each ended by a NUL, so none can
// split into two or merge with the next; the whole command line always travels (the
// system's own limit on arguments lies below the channel's). The running instance answers
// every message with one byte: taken, or not taken because it is quitting, in which case
// the new start waits for the lock and becomes the instance itself.
//
// The folder is $XDG_RUNTIME_DIR when it is private, else /tmp/<name>-<uid>. A folder there
// that is not ours (made first by another user, or a link), or that cannot hold the lock and
// the socket (read-only, a folder at either name, a path too long for a socket address), is
// never used; then a private folder in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache) takes its place.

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
        handedOver,  ///< another instance runs and took the command line: end this process
        noAnswer,    ///< another instance holds the lock but took nothing in time: end this process
        tooLong      ///< the command line is longer than any the channel carries: end this process
    };

    /** endsInstance tells, on any thread, whether a command line asks the running instance to
        quit: once such a line is taken, no later one is, so its start becomes the instance.
        A start whose own line asks that never becomes the instance others hand over to.
    */
    explicit InstanceChannel (const juce::String& appName, std::function<bool (const juce::StringArray&)> endsInstance = {});
    ~InstanceChannel();   // stops listening and removes the socket, then releases the lock

    /** True where JUCE's own mechanism hands command lines over (Windows). */
    static bool handledByJuce();

    /** Takes the per-user instance lock, or, when another instance holds it, sends it
        `arguments` and waits (up to handOverWaitMs) until it took them or let go of the lock.
        Message thread, at most once.
    */
    Claim claim (const juce::StringArray& arguments);

    /** After claim answered first: passes the arguments of every later start to
        `onArguments`, on the message thread (those taken since the claim first). Each
        message has one deadline (a second from its connection); one that is not complete
        by then is dropped, and a slow peer never holds up another. Nothing happens where
        the channel could not be set up.
    */
    void startListening (std::function<void (const juce::StringArray&)> onArguments);

    /** The instance is quitting: from now on no command line is taken, and later starts wait
        for the lock instead. Any thread.
    */
    void stopAccepting();

    /** The folder holding the lock and the socket: owned by this user, mode 0700, no link.
        Made when missing; an invalid File when no safe one can be had.
    */
    static juce::File runtimeFolder (const juce::String& appName);

    /** The folder where a running instance of this user holds its lock, among every folder a
        start could have chosen; else runtimeFolder.
    */
    static juce::File folderOfRunningInstance (const juce::String& appName);

    /** How long one message may take to arrive, in milliseconds. */
    static constexpr int messageDeadlineMs = 1000;

    /** How long a start waits for the running instance to take its line or to end. */
    static constexpr int handOverWaitMs = 5000;

    /** The longest message, NUL ends included: above the 6 MB that Linux allows for all the
        arguments and the environment of a process together.
    */
    static constexpr size_t maxMessageBytes = 8 * 1024 * 1024;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};

} // namespace platform
