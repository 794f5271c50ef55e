#include "InstanceChannel.h"

#include "CommandLine.h"

#if ! defined (_WIN32)
 #include <cerrno>
 #include <chrono>
 #include <cstdlib>
 #include <cstring>
 #include <fcntl.h>
 #include <poll.h>
 #include <sys/file.h>
 #include <sys/socket.h>
 #include <sys/stat.h>
 #include <sys/un.h>
 #include <unistd.h>
 #include <algorithm>
 #include <atomic>
 #include <mutex>
 #include <string>
 #include <vector>
#endif

namespace platform
{

#if defined (_WIN32)

struct InstanceChannel::Impl {};

InstanceChannel::InstanceChannel (const juce::String&, std::function<bool (const juce::StringArray&)>) {}
InstanceChannel::~InstanceChannel() = default;
bool InstanceChannel::handledByJuce() { return true; }
InstanceChannel::Claim InstanceChannel::claim (const juce::StringArray&) { return Claim::first; }
void InstanceChannel::startListening (std::function<void (const juce::StringArray&)>) {}
void InstanceChannel::stopAccepting() {}
juce::File InstanceChannel::runtimeFolder (const juce::String&) { return {}; }
juce::File InstanceChannel::folderOfRunningInstance (const juce::String&) { return {}; }

#else

namespace
{
constexpr size_t maxMessageBytes = InstanceChannel::maxMessageBytes;
constexpr size_t maxPendingPeers = 16;

// The one byte the running instance answers a complete message with.
constexpr char taken = 1, quitting = 2, oversized = 3;

/** `path` as a folder of ours: made 0700 when missing; refused when it is a link, not a
    folder, or someone else's. A folder of ours that others could enter is closed to them.
*/
bool ensurePrivateFolder (const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    if (::mkdir (path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat (fd, &st) == 0 && S_ISDIR (st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 0777) != 0700)
        ok = ::fchmod (fd, 0700) == 0;
    ::close (fd);
    return ok;
}

bool isPrivateFolder (const char* path)
{
    struct stat st {};
    return ::lstat (path, &st) == 0 && S_ISDIR (st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 077) == 0;
}

/** A parent whose entries only we (or root) can rename: ours or root's, and writable by
    nobody else unless sticky, as /tmp is. Links to such a folder are fine.
*/
bool isSafeParent (const std::string& path)
{
    struct stat st {};
    return ::stat (path.c_str(), &st) == 0 && S_ISDIR (st.st_mode)
           && (st.st_uid == ::geteuid() || st.st_uid == 0)
           && ((st.st_mode & 022) == 0 || (st.st_mode & S_ISVTX) != 0);
}

std::string cacheFolder()
{
    if (const char* xdg = std::getenv ("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv ("HOME"); home != nullptr && home[0] == '/')
        return std::string (home) + "/.cache";
    return {};
}

/** The lock file, opened: a regular file of ours. Anything else under its name is replaced. */
int openLockFile (const std::string& path)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat st {};
        if (fd >= 0 && ::fstat (fd, &st) == 0 && S_ISREG (st.st_mode) && st.st_uid == ::geteuid())
            return fd;
        if (fd >= 0)
            ::close (fd);
        ::unlink (path.c_str());
    }
    return -1;
}

bool fillAddress (const juce::File& socketFile, sockaddr_un& addr)
{
    const auto path = socketFile.getFullPathName().toStdString();
    if (path.empty() || path.size() >= sizeof (addr.sun_path))
        return false;
    std::memset (&addr, 0, sizeof (addr));
    addr.sun_family = AF_UNIX;
    std::memcpy (addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsSameUser (int fd)
{
    ucred cred {};
    socklen_t len = sizeof (cred);
    return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

/** Each argument in UTF-8, ended by a NUL. */
std::string encodeArguments (const juce::StringArray& arguments)
{
    std::string bytes;
    for (const auto& a : arguments)
    {
        bytes += a.toStdString();
        bytes += '\0';
    }
    return bytes;
}

const char* const lockLeaf = ".lock";
const char* const socketLeaf = ".sock";

/** True when `folder` can hold the channel: we may create entries in it, no folder sits
    at the lock's or the socket's name (anything else there is replaced), and the socket's
    path fits a socket address. Every start judges a folder alike, so all meet in one.
*/
bool canHoldChannel (const std::string& folder, const std::string& appName)
{
    if (::access (folder.c_str(), W_OK | X_OK) != 0)
        return false;
    if (folder.size() + 1 + appName.size() + std::strlen (socketLeaf) >= sizeof (sockaddr_un::sun_path))
        return false;
    for (auto leaf : { lockLeaf, socketLeaf })
    {
        struct stat st {};
        if (::lstat ((folder + "/" + appName + leaf).c_str(), &st) == 0 && S_ISDIR (st.st_mode))
            return false;
    }
    return true;
}

/** True when the lock file of `appName` in `folder` exists and another process holds it.
    Creates nothing.
*/
bool lockIsHeld (const std::string& folder, const std::string& appName)
{
    const auto path = folder + "/" + appName + lockLeaf;
    const int fd = ::open (path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool held = false;
    if (::fstat (fd, &st) == 0 && S_ISREG (st.st_mode) && st.st_uid == ::geteuid())
        held = ::flock (fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close (fd);   // also lets go of the lock if it was free
    return held;
}

using Clock = std::chrono::steady_clock;
} // namespace

//==============================================================================
struct InstanceChannel::Impl : private juce::Thread
{
    Impl (const juce::String& name, std::function<bool (const juce::StringArray&)> ends)
        : juce::Thread (name + " instance channel"), appName (name), endsInstance (std::move (ends)) {}

    ~Impl() override
    {
        alive->store (false);
        stopThread (2000);
        for (auto& peer : peers)
            ::close (peer.fd);   // not taken: their starts try again
        if (listenFd >= 0)
        {
            ::close (listenFd);
            // Not File::deleteFile: JUCE takes a socket for a folder (S_IFSOCK holds S_IFDIR's bit).
            ::unlink (socketFile.getFullPathName().toRawUTF8());
        }
        if (lockFd >= 0)
            ::close (lockFd);   // releases the flock, last: the next start may be the instance now
    }

    Claim claim (const juce::StringArray& arguments)
    {
        const auto folder = folderOfRunningInstance (appName);
        if (folder == juce::File())
            return Claim::first;

        socketFile = folder.getChildFile (appName + socketLeaf);
        const auto lockPath = folder.getChildFile (appName + lockLeaf).getFullPathName().toStdString();
        const auto message = encodeArguments (arguments);
        const bool quitsOnly = endsInstance && endsInstance (arguments);

        const auto deadline = Clock::now() + std::chrono::milliseconds (handOverWaitMs);
        for (;;)
        {
            const int fd = openLockFile (lockPath);
            if (fd < 0)
                return Claim::first;   // the folder was judged able to hold it; it changed since
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            {
                lockFd = fd;
                // A start that only asks to quit found nobody: it never serves others.
                if (! quitsOnly)
                    openListeningSocket();
                return Claim::first;
            }
            ::close (fd);

            if (message.size() > maxMessageBytes)
                return Claim::tooLong;

            switch (sendToRunningInstance (message, deadline))
            {
                case taken:     return Claim::handedOver;
                case oversized: return Claim::tooLong;
                default:        break;   // quitting, or gone meanwhile: the lock is worth another try
            }
            if (Clock::now() >= deadline)
                return Claim::noAnswer;
            juce::Thread::sleep (20);
        }
    }

    void openListeningSocket()
    {
        sockaddr_un addr {};
        if (! fillAddress (socketFile, addr))
            return;

        // We hold the lock, so a socket file left here belongs to a dead instance.
        ::unlink (addr.sun_path);
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return;
        const auto oldMask = ::umask (077);
        const bool bound = ::bind (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) == 0;
        ::umask (oldMask);
        if (! bound || ::listen (fd, 8) != 0)
        {
            ::close (fd);
            return;
        }
        listenFd = fd;
        // Served at once, so a start never waits for this one's window; what arrives before
        // startListening waits in `taken` for its callback.
        startThread();
    }

    /** One attempt: the running instance's one-byte answer, or 0 when none came in time. */
    char sendToRunningInstance (const std::string& message, Clock::time_point deadline) const
    {
        sockaddr_un addr {};
        if (! fillAddress (socketFile, addr))
            return 0;
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return 0;

        // Connecting, sending and waiting for the answer all end at the deadline.
        const auto left = std::max<long long> (1, std::chrono::duration_cast<std::chrono::microseconds> (deadline - Clock::now()).count());
        timeval timeout { (time_t) (left / 1000000), (suseconds_t) (left % 1000000) };
        ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));
        ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));

        char answer = 0;
        if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) == 0 && peerIsSameUser (fd))
        {
            const char* data = message.data();
            size_t unsent = message.size();
            while (unsent > 0)
            {
                const auto n = ::send (fd, data, unsent, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                data += n;
                unsent -= (size_t) n;
            }
            if (unsent == 0 && ::shutdown (fd, SHUT_WR) == 0)   // the end of the message
            {
                for (;;)
                {
                    const auto n = ::recv (fd, &answer, 1, 0);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n != 1)
                        answer = 0;
                    break;
                }
            }
        }
        ::close (fd);
        return answer;
    }

    void startListening (std::function<void (const juce::StringArray&)> callback)
    {
        if (listenFd < 0)
            return;
        std::vector<juce::StringArray> early;
        {
            const std::lock_guard<std::mutex> lock (deliveryLock);
            if (onArguments)
                return;
            onArguments = std::move (callback);
            early.swap (waiting);
        }
        for (const auto& arguments : early)
            post (arguments);
    }

    void stopAccepting() { accepting.store (false); }

    //==============================================================================
    // One thread serves every peer at once, each against its own deadline, so a peer that
    // trickles its bytes delays nobody else.
    struct Peer
    {
        int fd;
        Clock::time_point deadline;
        std::string bytes;
        bool oversized = false;
    };

    void run() override
    {
        std::vector<pollfd> fds;
        while (! threadShouldExit())
        {
            fds.clear();
            const bool mayAccept = peers.size() < maxPendingPeers;
            fds.push_back ({ mayAccept ? listenFd : -1, POLLIN, 0 });
            for (const auto& peer : peers)
                fds.push_back ({ peer.fd, POLLIN, 0 });

            int timeoutMs = 100;
            const auto now = Clock::now();
            for (const auto& peer : peers)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (peer.deadline - now).count();
                timeoutMs = (int) juce::jlimit<long long> (0, timeoutMs, left + 1);
            }

            if (::poll (fds.data(), (nfds_t) fds.size(), timeoutMs) < 0 && errno != EINTR)
                break;

            // In the order they connected: a "--quit" taken first turns away every later line.
            std::vector<size_t> done;
            for (size_t i = 0; i < peers.size(); ++i)
                if (fds[i + 1].revents != 0 && readFrom (peers[i]))
                    done.push_back (i);
            for (size_t i = done.size(); i-- > 0;)
                dropPeer (done[i]);

            const auto after = Clock::now();
            for (size_t i = peers.size(); i-- > 0;)
                if (after >= peers[i].deadline)
                    dropPeer (i);   // too slow: the message is not taken

            if (mayAccept && (fds[0].revents & POLLIN) != 0)
                acceptPeer();
        }
    }

    void acceptPeer()
    {
        const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (! peerIsSameUser (fd))
        {
            ::close (fd);
            return;
        }
        peers.push_back ({ fd, Clock::now() + std::chrono::milliseconds (messageDeadlineMs), {} });
    }

    /** Reads what has arrived; true when the peer is done with (message complete or failed). */
    bool readFrom (Peer& peer)
    {
        char buffer[16384];
        for (;;)
        {
            const auto n = ::recv (peer.fd, buffer, sizeof (buffer), 0);
            if (n > 0)
            {
                // Past the limit the bytes are drained but not kept, and the line is refused whole.
                if (peer.bytes.size() + (size_t) n > maxMessageBytes)
                    peer.oversized = true;
                else
                    peer.bytes.append (buffer, (size_t) n);
                continue;
            }
            if (n == 0)
            {
                answer (peer);
                return true;
            }
            if (errno == EINTR)
                continue;
            return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }

    /** Judges a complete message: taken (and passed on) unless this instance is quitting. */
    void answer (Peer& peer)
    {
        char verdict = taken;
        juce::StringArray arguments;
        if (peer.oversized)
            verdict = oversized;
        else if (! accepting.load())
            verdict = quitting;
        else
        {
            arguments = splitNulEnded (peer.bytes);   // a piece cut off is dropped
            if (endsInstance && endsInstance (arguments))
                accepting.store (false);
        }

        // One byte into an empty buffer: it never blocks. A start that went away meanwhile
        // will try again, and its line counts then.
        if (::send (peer.fd, &verdict, 1, MSG_NOSIGNAL) == 1 && verdict == taken)
            deliver (arguments);
    }

    void dropPeer (size_t index)
    {
        ::close (peers[index].fd);
        peers.erase (peers.begin() + (std::ptrdiff_t) index);
    }

    void deliver (const juce::StringArray& arguments)
    {
        {
            const std::lock_guard<std::mutex> lock (deliveryLock);
            if (! onArguments)
            {
                waiting.push_back (arguments);
                return;
            }
        }
        post (arguments);
    }

    void post (const juce::StringArray& arguments)
    {
        juce::MessageManager::callAsync ([flag = alive, cb = onArguments, arguments]
        {
            if (flag->load() && cb)
                cb (arguments);
        });
    }

    juce::String appName;
    std::function<bool (const juce::StringArray&)> endsInstance;
    juce::File socketFile;
    int lockFd = -1;
    int listenFd = -1;
    std::vector<Peer> peers;   // the listening thread's own
    std::atomic<bool> accepting { true };
    std::mutex deliveryLock;   // guards onArguments and waiting
    std::function<void (const juce::StringArray&)> onArguments;
    std::vector<juce::StringArray> waiting;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

//==============================================================================
InstanceChannel::InstanceChannel (const juce::String& appName, std::function<bool (const juce::StringArray&)> endsInstance)
    : impl (std::make_unique<Impl> (appName, std::move (endsInstance))) {}
InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::handledByJuce() { return false; }

InstanceChannel::Claim InstanceChannel::claim (const juce::StringArray& arguments) { return impl->claim (arguments); }

void InstanceChannel::startListening (std::function<void (const juce::StringArray&)> onArguments)
{
    impl->startListening (std::move (onArguments));
}

void InstanceChannel::stopAccepting() { impl->stopAccepting(); }

juce::File InstanceChannel::folderOfRunningInstance (const juce::String& appName)
{
    // Where a start looks first depends on what exists at the time (a runtime folder made
    // after the instance started, say), so an instance found in any of the folders a start
    // may choose is the one to hand over to.
    const auto name = appName.toStdString();
    const auto leaf = appName.toLowerCase().toStdString() + "-" + std::to_string (::geteuid());
    std::vector<std::string> candidates;
    if (const char* xdg = std::getenv ("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/' && isPrivateFolder (xdg))
        candidates.push_back (xdg);
    candidates.push_back ("/tmp/" + leaf);
    if (const auto cache = cacheFolder(); ! cache.empty())
        candidates.push_back (cache + "/" + leaf);

    for (const auto& c : candidates)
        if (isPrivateFolder (c.c_str()) && lockIsHeld (c, name))
            return juce::File (juce::CharPointer_UTF8 (c.c_str()));

    return runtimeFolder (appName);
}

juce::File InstanceChannel::runtimeFolder (const juce::String& appName)
{
    const auto name = appName.toStdString();
    std::string primary;
    if (const char* xdg = std::getenv ("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/' && isPrivateFolder (xdg))
        primary = xdg;

    const auto leaf = appName.toLowerCase().toStdString() + "-" + std::to_string (::geteuid());
    if (primary.empty())
    {
        const auto tmp = "/tmp/" + leaf;
        if (ensurePrivateFolder (tmp))
            primary = tmp;
    }
    if (! primary.empty() && canHoldChannel (primary, name))
        return juce::File (juce::CharPointer_UTF8 (primary.c_str()));

    // Someone else made that name first (or planted a link there), or the folder cannot hold
    // the channel: it is never used. Our cache folder is one nobody else can take, and every
    // start of ours finds it again.
    const auto cache = cacheFolder();
    if (cache.empty())
        return {};
    ::mkdir (cache.c_str(), 0700);
    const auto own = cache + "/" + leaf;
    if (isSafeParent (cache) && ensurePrivateFolder (own) && canHoldChannel (own, name))
        return juce::File (juce::CharPointer_UTF8 (own.c_str()));
    return {};
}

#endif

} // namespace platform
