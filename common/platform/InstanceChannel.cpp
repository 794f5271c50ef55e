#include "InstanceChannel.h"

#if ! defined (_WIN32)
 #include <cerrno>
 #include <cstring>
 #include <fcntl.h>
 #include <poll.h>
 #include <sys/file.h>
 #include <sys/socket.h>
 #include <sys/stat.h>
 #include <sys/un.h>
 #include <unistd.h>
#endif

namespace platform
{

#if defined (_WIN32)

struct InstanceChannel::Impl {};

InstanceChannel::InstanceChannel (const juce::String&) {}
InstanceChannel::~InstanceChannel() = default;
bool InstanceChannel::handledByJuce() { return true; }
InstanceChannel::Claim InstanceChannel::claim (const juce::String&) { return Claim::first; }
void InstanceChannel::startListening (std::function<void (const juce::String&)>) {}
juce::File InstanceChannel::runtimeFolder (const juce::String&) { return {}; }

#else

namespace
{
constexpr size_t maxCommandLineBytes = 64 * 1024;

bool isPrivateFolder (const char* path)
{
    struct stat st {};
    return ::lstat (path, &st) == 0 && S_ISDIR (st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 077) == 0;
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
} // namespace

//==============================================================================
struct InstanceChannel::Impl : private juce::Thread
{
    explicit Impl (const juce::String& name) : juce::Thread (name + " instance channel"), appName (name) {}

    ~Impl() override
    {
        alive->store (false);
        stopThread (2000);
        if (listenFd >= 0)
        {
            ::close (listenFd);
            // Not File::deleteFile: JUCE takes a socket for a folder (S_IFSOCK holds S_IFDIR's bit).
            ::unlink (socketFile.getFullPathName().toRawUTF8());
        }
        if (lockFd >= 0)
            ::close (lockFd);   // releases the flock
    }

    Claim claim (const juce::String& commandLine)
    {
        const auto folder = runtimeFolder (appName);
        if (folder == juce::File())
            return Claim::first;

        socketFile = folder.getChildFile (appName + ".sock");
        const auto lockFile = folder.getChildFile (appName + ".lock");
        lockFd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd < 0)
            return Claim::first;

        if (::flock (lockFd, LOCK_EX | LOCK_NB) == 0)
        {
            openListeningSocket();
            return Claim::first;
        }

        ::close (lockFd);
        lockFd = -1;
        sendToRunningInstance (commandLine);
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

    void sendToRunningInstance (const juce::String& commandLine)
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
                    const char* data = commandLine.toRawUTF8();
                    size_t left = std::min (std::strlen (data), maxCommandLineBytes);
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
                ::close (fd);
                return;
            }
            ::close (fd);
            juce::Thread::sleep (50);
        }
    }

    void startListening (std::function<void (const juce::String&)> callback)
    {
        if (listenFd < 0 || isThreadRunning())
            return;
        onCommandLine = std::move (callback);
        startThread();
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd p { listenFd, POLLIN, 0 };
            if (::poll (&p, 1, 100) <= 0)
                continue;

            const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            if (peerIsSameUser (fd))
                receiveFrom (fd);
            ::close (fd);
        }
    }

    void receiveFrom (int fd)
    {
        timeval timeout { 1, 0 };   // a peer that never finishes cannot stall the channel
        ::setsockopt (fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof (timeout));

        std::string bytes;
        char buffer[4096];
        while (bytes.size() < maxCommandLineBytes)
        {
            const auto n = ::recv (fd, buffer, sizeof (buffer), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append (buffer, (size_t) n);
        }
        if (bytes.size() > maxCommandLineBytes)
            bytes.resize (maxCommandLineBytes);

        auto line = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        juce::MessageManager::callAsync ([flag = alive, cb = onCommandLine, line]
        {
            if (flag->load() && cb)
                cb (line);
        });
    }

    juce::String appName;
    juce::File socketFile;
    int lockFd = -1;
    int listenFd = -1;
    std::function<void (const juce::String&)> onCommandLine;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
};

//==============================================================================
InstanceChannel::InstanceChannel (const juce::String& appName) : impl (std::make_unique<Impl> (appName)) {}
InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::handledByJuce() { return false; }

InstanceChannel::Claim InstanceChannel::claim (const juce::String& commandLine) { return impl->claim (commandLine); }

void InstanceChannel::startListening (std::function<void (const juce::String&)> onCommandLine)
{
    impl->startListening (std::move (onCommandLine));
}

juce::File InstanceChannel::runtimeFolder (const juce::String& appName)
{
    if (const char* xdg = std::getenv ("XDG_RUNTIME_DIR"))
        if (xdg[0] == '/' && isPrivateFolder (xdg))
            return juce::File (juce::CharPointer_UTF8 (xdg));

    const auto path = "/tmp/" + appName.toLowerCase().toStdString() + "-" + std::to_string (::geteuid());
    if (::mkdir (path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat (path.c_str(), &st) == 0 && S_ISDIR (st.st_mode) && st.st_uid == ::geteuid())
        ::chmod (path.c_str(), 0700);
    // Someone else's folder, or a link planted under our name, is never used.
    return isPrivateFolder (path.c_str()) ? juce::File (path) : juce::File();
}

#endif

} // namespace platform
