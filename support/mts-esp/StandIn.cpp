// Our own MTS-ESP library, for tests: the entries a master and its clients call, with the
// state in shared memory so that processes meet as they would through the real product.
//
// One master at a time, held by process id; a master or client whose process has died
// is found by its id and loses its place. Every field is an atomic or written by the one
// master under a sequence counter, so no call blocks and a crash leaves nothing locked.

#include "StandInPlatform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#if defined (_WIN32)
 #define MTS_STANDIN_EXPORT extern "C" __declspec (dllexport)
#else
 #define MTS_STANDIN_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

namespace
{
constexpr std::uint32_t layoutTag = 0x42514d31;   // bumped whenever SharedState changes
constexpr int maxClients = 256;
constexpr int nameCapacity = 256;

struct SharedState
{
    std::atomic<std::uint32_t> layout;
    std::atomic<std::int64_t> masterPid;           // 0: no master
    std::atomic<std::uint32_t> nameSequence;       // odd while the master writes the name
    char scaleName[nameCapacity];
    double frequencies[128];                       // read in place by every client
    std::atomic<std::int64_t> clientPids[maxClients];   // 0: free slot
};

static_assert (std::atomic<std::int64_t>::is_always_lock_free, "shared atomics must be address-free");
static_assert (std::atomic<std::uint32_t>::is_always_lock_free, "shared atomics must be address-free");

double equalTempered (int key) { return 440.0 * std::pow (2.0, (key - 69) / 12.0); }

void storeRelaxed (double& target, double value) { __atomic_store (&target, &value, __ATOMIC_RELAXED); }
void storeRelaxed (char& target, char value) { __atomic_store_n (&target, value, __ATOMIC_RELAXED); }
char loadRelaxed (const char& source) { return __atomic_load_n (&source, __ATOMIC_RELAXED); }

// This process's view of the shared state, set up when the library loads and dropped
// when it unloads, which also gives up whatever this process still held.
class Connection
{
public:
    Connection()
    {
        void* address = standin::mapSharedState (standin::sharedStateName(), sizeof (SharedState));
        if (address == nullptr)
            return;

        auto* s = static_cast<SharedState*> (address);
        std::uint32_t expected = 0;
        if (s->layout.compare_exchange_strong (expected, layoutTag) || expected == layoutTag)
            state = s;
        else
            standin::unmapSharedState (address, sizeof (SharedState));
    }

    ~Connection()
    {
        if (state == nullptr)
            return;

        {
            std::lock_guard<std::mutex> lock (recordsLock);
            for (auto& r : records)
                releaseSlot (r.second);
            records.clear();
        }
        auto mine = self;
        state->masterPid.compare_exchange_strong (mine, 0);
        standin::unmapSharedState (state, sizeof (SharedState));
        state = nullptr;
    }

    SharedState* state = nullptr;
    const std::int64_t self = standin::currentProcessId();

    //==============================================================================
    bool hasMaster() const
    {
        if (state == nullptr)
            return false;
        const auto pid = state->masterPid.load (std::memory_order_acquire);
        return pid != 0 && (pid == self || standin::isProcessAlive (pid));
    }

    void registerMaster()
    {
        if (state == nullptr)
            return;

        for (;;)
        {
            auto holder = state->masterPid.load();
            if (holder == self)
                return;
            if (holder != 0 && standin::isProcessAlive (holder))
                return;   // one master at a time
            if (state->masterPid.compare_exchange_strong (holder, self))
                break;
        }

        // A new master starts from equal temperament and no name.
        for (int key = 0; key < 128; ++key)
            storeRelaxed (state->frequencies[key], equalTempered (key));
        setScaleName ("");
    }

    void deregisterMaster()
    {
        if (state == nullptr)
            return;
        auto mine = self;
        state->masterPid.compare_exchange_strong (mine, 0);
    }

    bool isMaster() const { return state != nullptr && state->masterPid.load() == self; }

    void setNoteTunings (const double* frequencies)
    {
        if (frequencies == nullptr || ! isMaster())
            return;
        for (int key = 0; key < 128; ++key)
            storeRelaxed (state->frequencies[key], frequencies[key]);
    }

    void setScaleName (const char* utf8)
    {
        if (utf8 == nullptr || ! isMaster())
            return;

        std::size_t length = std::strlen (utf8);
        if (length > (std::size_t) nameCapacity - 1)
        {
            // Cut at a character boundary, never inside a UTF-8 sequence.
            length = (std::size_t) nameCapacity - 1;
            while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
                --length;
        }

        state->nameSequence.fetch_add (1, std::memory_order_acq_rel);
        for (std::size_t i = 0; i < (std::size_t) nameCapacity; ++i)
            storeRelaxed (state->scaleName[i], i < length ? utf8[i] : '\0');
        state->nameSequence.fetch_add (1, std::memory_order_release);
    }

    int readScaleName (char* out, int capacity) const
    {
        if (out == nullptr || capacity <= 0)
            return 0;
        out[0] = '\0';
        if (state == nullptr)
            return 0;

        char copy[nameCapacity];
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            const auto before = state->nameSequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;
            for (int i = 0; i < nameCapacity; ++i)
                copy[i] = loadRelaxed (state->scaleName[i]);
            std::atomic_thread_fence (std::memory_order_acquire);
            if (state->nameSequence.load (std::memory_order_relaxed) != before)
                continue;

            copy[nameCapacity - 1] = '\0';
            const int length = std::min ((int) std::strlen (copy), capacity - 1);
            std::memcpy (out, copy, (std::size_t) length);
            out[length] = '\0';
            return length;
        }
        return 0;
    }

    //==============================================================================
    void registerClient (const void* record)
    {
        if (state == nullptr || record == nullptr)
            return;

        std::lock_guard<std::mutex> lock (recordsLock);
        for (auto& r : records)
            if (r.first == record)
                return;

        for (int slot = 0; slot < maxClients; ++slot)
        {
            std::int64_t expected = 0;
            if (state->clientPids[slot].compare_exchange_strong (expected, self))
            {
                records.emplace_back (record, slot);
                return;
            }
        }
        // Every slot taken: the client works but is not counted.
    }

    void deregisterClient (const void* record)
    {
        if (state == nullptr || record == nullptr)
            return;

        std::lock_guard<std::mutex> lock (recordsLock);
        for (auto r = records.begin(); r != records.end(); ++r)
        {
            if (r->first == record)
            {
                releaseSlot (r->second);
                records.erase (r);
                return;
            }
        }
    }

    int countClients()
    {
        if (state == nullptr)
            return 0;

        int count = 0;
        for (auto& slot : state->clientPids)
        {
            auto pid = slot.load();
            if (pid == 0)
                continue;
            if (pid == self || standin::isProcessAlive (pid))
                ++count;
            else
                slot.compare_exchange_strong (pid, 0);   // a client that died registered
        }
        return count;
    }

private:
    void releaseSlot (int slot)
    {
        auto mine = self;
        state->clientPids[slot].compare_exchange_strong (mine, 0);
    }

    std::mutex recordsLock;                                 // message thread only
    std::vector<std::pair<const void*, int>> records;       // this process's clients and their slots
};

Connection connection;
} // namespace

//==============================================================================
MTS_STANDIN_EXPORT void MTS_RegisterMaster (void*) { connection.registerMaster(); }
MTS_STANDIN_EXPORT void MTS_DeregisterMaster() { connection.deregisterMaster(); }
MTS_STANDIN_EXPORT bool MTS_HasMaster (const void*) { return connection.hasMaster(); }
MTS_STANDIN_EXPORT bool MTS_HasIPC() { return connection.state != nullptr; }
MTS_STANDIN_EXPORT int MTS_GetNumClients() { return connection.countClients(); }
MTS_STANDIN_EXPORT void MTS_SetNoteTunings (const double* frequencies) { connection.setNoteTunings (frequencies); }
MTS_STANDIN_EXPORT void MTS_SetScaleName (const char* utf8) { connection.setScaleName (utf8); }
MTS_STANDIN_EXPORT void MTS_RegisterClient (void* record) { connection.registerClient (record); }
MTS_STANDIN_EXPORT void MTS_DeregisterClient (void* record) { connection.deregisterClient (record); }

MTS_STANDIN_EXPORT const double* MTS_GetTuningTable()
{
    return connection.state != nullptr ? connection.state->frequencies : nullptr;
}

/** Not an MTS-ESP entry: lets tests read the published scale name. Returns its length. */
MTS_STANDIN_EXPORT int MTSStandIn_GetScaleName (char* out, int capacity)
{
    return connection.readScaleName (out, capacity);
}
