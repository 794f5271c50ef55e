#include "StandInPlatform.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin
{

std::string sharedStateName()
{
    const char* override = std::getenv ("BRISQUALEN_MTS_SHM");
    if (isValidStateName (override))
        return override;
    return "/brisqualen-mts-" + std::to_string ((unsigned long) geteuid());
}

void* mapSharedState (const std::string& name, std::size_t size)
{
    bool created = true;
    int fd = shm_open (name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST)
    {
        created = false;
        fd = shm_open (name.c_str(), O_RDWR, 0600);
    }
    if (fd < 0)
        return nullptr;

    if (created)
        fchmod (fd, 0600);   // the umask may not widen it, but make it exact

    // Anyone else's object, or one others may write, could spoof or retune our master.
    struct stat info {};
    if (fstat (fd, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 077) != 0
        || ! S_ISREG (info.st_mode))
    {
        close (fd);
        return nullptr;
    }

    // A peer may have created it without sizing it yet; growing fills zeros.
    if ((std::size_t) info.st_size < size && ftruncate (fd, (off_t) size) != 0)
    {
        close (fd);
        return nullptr;
    }

    void* address = mmap (nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close (fd);
    return address == MAP_FAILED ? nullptr : address;
}

void unmapSharedState (void* address, std::size_t size)
{
    if (address != nullptr)
        munmap (address, size);
}

std::int64_t currentProcessId() { return (std::int64_t) getpid(); }

bool isProcessAlive (std::int64_t pid)
{
    if (pid <= 0)
        return false;
    return kill ((pid_t) pid, 0) == 0 || errno != ESRCH;
}

} // namespace standin
