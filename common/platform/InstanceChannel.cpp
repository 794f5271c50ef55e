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
 #include <string>
 #include <vector>
#endif

namespace platform
{

#if defined (_WIN32)

struct InstanceChannel::Impl {};

InstanceChannel::InstanceChannel (const juce::String&) {}
InstanceChannel::~InstanceChannel() = default;
bool InstanceChannel::handledByJuce() { return true; }
InstanceChannel::Claim InstanceChannel::claim (const juce::StringArray&) { return Claim::first; }
void InstanceChannel::startListening (std::function<void (const juce::StringArray&)>) {}
juce::File InstanceChannel::runtimeFolder (const juce::String&) { return {}; }

#else

namespace
{
constexpr size_t maxMessageBytes = 64 * 1024;
constexpr size_t maxPendingPeers = 16;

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

/** Each argument in UTF-8, ended by a NUL; arguments past the size limit are left out. */
std::string encodeArguments (const juce::StringArray& arguments)
{
    std::string bytes;
    for (const auto& a : arguments)
    {
        const std::string utf8 = a.toStdString();
        if (bytes.size() + utf8.size() + 1 > maxMessageBytes)
            break;
        bytes += utf8;
        bytes += '\0';
    }
    return bytes;
}

using Clock = std::chrono::steady_clock;
} // namespace

//==============================================================================
struct InstanceChannel::Impl : private juce::Thread
{
    explicit Impl (const juce::String& name) : juce::Thread (name + " instance channel"), appName (name) {}

    ~Impl() override
    {
        alive->store (false);
        stopThread (2000);
        for (auto& peer : peers)
            ::close (peer.fd);
        if (listenFd >= 0)
        {
            ::close (listenFd);
            // Not File::deleteFile: JUCE takes a socket for a folder (S_IFSOCK holds S_IFDIR's bit).
            ::unlink (socketFile.getFullPathName().toRawUTF8());
        }
        if (lockFd >= 0)
            ::close (lockFd);   // releases the flock
    }

    Claim claim (const juce::StringArray& arguments)
    {
        const auto folder = runtimeFolder (appName);
        if (folder == juce::File())
            return Claim::first;

        socketFile = folder.getChildFile (appName + ".sock");
        lockFd = openLockFile (folder.getChildFile (appName + ".lock").getFullPathName().toStdString());
        if (lockFd < 0)
            return Claim::first;

        if (::flock (lockFd, LOCK_EX | LOCK_NB) == 0)
        {
            openListeningSocket();
            return Claim::first;
        }

        ::close (lockFd);
        lockFd = -1;
        sendToRunningInstance (encodeArguments (arguments));
        // Even when sending failed, another instance holds the lock: never run a second one.
        return Claim::handedOver;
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
    }

    void sendToRunningInstance (const std::string& message)
    {
        sockaddr_un addr {};
        if (! fillAddress (socketFile, addr))
            return;

        // The first instance may hold the lock a moment before its socket listens.
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return;
            if (::connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof (addr)) == 0)
            {
                if (peerIsSameUser (fd))
                {
                    timeval timeout { 1, 0 };
                    ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));
                    const char* data = message.data();
                    size_t left = message.size();
                    while (left > 0)
                    {
                        const auto n = ::send (fd, data, left, MSG_NOSIGNAL);
                        if (n < 0 && errno == EINTR)
                            continue;
                        if (n <= 0)
                            break;
                        data += n;
                        left -= (size_t) n;
                    }
                }
                ::close (fd);   // the end of the message
                return;
            }
            ::close (fd);
            juce::Thread::sleep (50);
        }
    }

    void startListening (std::function<void (const juce::StringArray&)> callback)
    {
        if (listenFd < 0 || isThreadRunning())
            return;
        onArguments = std::move (callback);
        startThread();
    }

    //==============================================================================
    // One thread serves every peer at once, each against its own deadline, so a peer that
    // trickles its bytes delays nobody else.
    struct Peer
    {
        int fd;
        Clock::time_point deadline;
        std::string bytes;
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

            for (size_t i = peers.size(); i-- > 0;)
                if (fds[i + 1].revents != 0 && readFrom (peers[i]))
                    dropPeer (i);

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
        char buffer[4096];
        for (;;)
        {
            const auto n = ::recv (peer.fd, buffer, sizeof (buffer), 0);
            if (n > 0)
            {
                // Past the limit the bytes are drained but not kept.
                peer.bytes.append (buffer, std::min ((size_t) n, maxMessageBytes - std::min (maxMessageBytes, peer.bytes.size())));
                continue;
            }
            if (n == 0)
            {
                deliver (splitNulEnded (peer.bytes));   // a piece cut off is dropped
                return true;
            }
            if (errno == EINTR)
                continue;
            return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }

    void dropPeer (size_t index)
    {
        ::close (peers[index].fd);
        peers.erase (peers.begin() + (std::ptrdiff_t) index);
    }

    void deliver (const juce::StringArray& arguments)
    {
        juce::MessageManager::callAsync ([flag = alive, cb = onArguments, arguments]
        {
            if (flag->load() && cb)
                cb (arguments);
        });
    }

    juce::String appName;
    juce::File socketFile;
    int lockFd = -1;
    int listenFd = -1;
    std::vector<Peer> peers;   // the listening thread's own
    std::function<void (const juce::StringArray&)> onArguments;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

//==============================================================================
InstanceChannel::InstanceChannel (const juce::String& appName) : impl (std::make_unique<Impl> (appName)) {}
InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::handledByJuce() { return false; }

InstanceChannel::Claim InstanceChannel::claim (const juce::StringArray& arguments) { return impl->claim (arguments); }

void InstanceChannel::startListening (std::function<void (const juce::StringArray&)> onArguments)
{
    impl->startListening (std::move (onArguments));
}

juce::File InstanceChannel::runtimeFolder (const juce::String& appName)
{
    if (const char* xdg = std::getenv ("XDG_RUNTIME_DIR"))
        if (xdg[0] == '/' && isPrivateFolder (xdg))
            return juce::File (juce::CharPointer_UTF8 (xdg));

    const auto leaf = appName.toLowerCase().toStdString() + "-" + std::to_string (::geteuid());
    const auto tmp = "/tmp/" + leaf;
    if (ensurePrivateFolder (tmp))
        return juce::File (tmp);

    // Someone else made that name first (or planted a link there): it is never used. Our
    // cache folder is one nobody else can take, and every start of ours finds it again.
    const auto cache = cacheFolder();
    if (cache.empty())
        return {};
    ::mkdir (cache.c_str(), 0700);
    const auto own = cache + "/" + leaf;
    if (isSafeParent (cache) && ensurePrivateFolder (own))
        return juce::File (own);
    return {};
}

#endif

} // namespace platform
