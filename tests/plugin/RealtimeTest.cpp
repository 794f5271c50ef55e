// The audio thread allocates nothing and locks nothing once warmed up. This binary replaces
// the global operator new and interposes pthread_mutex_lock to count both while a flag of
// the calling thread is set.
#include "SynthCopyEngineFixture.h"
#include "ProcessorFixture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <mutex>
#include <new>

namespace
{
// Kept per thread so that work done meanwhile on other threads never reaches a test's totals. The
// constant initialisers matter too: operator new can run before main, and reading these must not
// itself trigger a constructor.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long locks = 0;

void* counted (std::size_t n)
{
    if (counting)
        ++allocations;
    // malloc (0) may return null, which would look like exhaustion here, while operator new must
    // return a valid pointer for size 0.
    if (void* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* countedAligned (std::size_t n, std::align_val_t a)
{
    if (counting)
        ++allocations;
    const auto align = (std::size_t) a;
    // aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up: 100
    // bytes at alignment 64 become 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc (align, (n + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}
}

void* operator new (std::size_t n) { return counted (n); }
void* operator new[] (std::size_t n) { return counted (n); }
// The nothrow forms must report failure as null; an exception leaving a noexcept function would
// terminate the process.
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { try { return counted (n); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { try { return counted (n); } catch (...) { return nullptr; } }
void* operator new (std::size_t n, std::align_val_t a) { return countedAligned (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return countedAligned (n, a); }
// Memory from both malloc and aligned_alloc is released with free, so every delete form can share
// it. Releases are not counted.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

// glibc's own entry under its compatibility name, so no lookup happens inside a lock.
extern "C" int realMutexLock (pthread_mutex_t*);
// Calling pthread_mutex_lock by its public name from the replacement below would recurse without
// end. The version tag is the one x86-64 glibc uses.
__asm__ (".symver realMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

// The dynamic linker finds the executable's definition before the C library's, so std::mutex and
// juce::CriticalSection both arrive here. A call counts whether or not the mutex is contended.
extern "C" int pthread_mutex_lock (pthread_mutex_t* m) noexcept
{
    if (counting)
        ++locks;
    return realMutexLock (m);
}

namespace
{
// Initialised before main, so the environment is registered before any test runs. GoogleTest takes
// ownership and deletes it.
const auto* const env = ::testing::AddGlobalTestEnvironment (new proctest::JuceEnvironment());

struct Counts
{
    long allocations, locks;
};

// Runs fn on the calling thread and returns what it alone caused. Keep assertions and test data
// outside fn, because their own allocations would be counted.
template <typename Fn>
Counts countDuring (Fn&& fn)
{
    allocations = locks = 0;
    counting = true;
    fn();
    counting = false;
    return { allocations, locks };
}

/** A busy block: stealing, re-strikes, wheel, sustain, aftertouch, controllers, sysex. */
juce::MidiBuffer busyBlock (int round)
{
    juce::MidiBuffer midi;
    const juce::uint8 sysex[] = { 0x7d, 0x01, 0x02, 0x03 };
    int pos = 0;
    auto add = [&] (const juce::MidiMessage& m) { midi.addEvent (m, pos); pos += 3; };

    add (juce::MidiMessage::controllerEvent (2, 64, round % 2 ? 127 : 0));
    // Since 7 and 60 share no factor, the 20 keys of a block are distinct, within 40 to 99: round
    // 0 gives 40, 47, ... 96, then 43 at i = 9. Channels wrap after 16, so the last four notes
    // return to channels 1 to 4.
    for (int i = 0; i < 20; ++i)
        add (juce::MidiMessage::noteOn (1 + i % 16, 40 + (i * 7 + round) % 60, (juce::uint8) 100));
    add (juce::MidiMessage::pitchWheel (4, 4000 + round * 10));
    // This is the key and channel of the i = 0 note above, so the pressure addresses a note just
    // struck.
    add (juce::MidiMessage::aftertouchChange (1, 40 + round % 60, 30));
    add (juce::MidiMessage::controllerEvent (5, 7, 90));
    add (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)));
    add (juce::MidiMessage::channelPressureChange (1, 20));
    // All on channel 1, where only the i = 0 key was struck among these twelve; the others name
    // keys struck on channels 2 to 12.
    for (int i = 0; i < 12; ++i)
        add (juce::MidiMessage::noteOff (1, 40 + (i * 7 + round) % 60));
    if (round % 5 == 4)
        add (juce::MidiMessage::allNotesOff (1));
    return midi;
}

// Proves that the hooks really count; with dead counters, the zero checks in the other tests would
// pass without meaning anything.
TEST (Realtime, CountersSeeAllocationsAndLocks)
{
    std::mutex mutex;
    juce::CriticalSection section;
    const auto c = countDuring ([&]
    {
        auto* v = new std::vector<int> (10);
        delete v;
        std::lock_guard<std::mutex> g (mutex);
        const juce::ScopedLock sl (section);
    });
    EXPECT_GE (c.allocations, 2);
    EXPECT_EQ (c.locks, 2);
}

TEST (Realtime, EngineProcessAllocatesNothingAndLocksNothing)
{
    for (int copies : { 1, 8, 16 })
    {
        enginetest::Rig rig (copies);
        rig.setCents (61, 37.0);

        std::vector<juce::MidiBuffer> blocks;
        // Filling a MidiBuffer allocates, so all blocks are built before counting starts.
        for (int r = 0; r < 40; ++r)
            blocks.push_back (busyBlock (r));

        for (int r = 0; r < 4; ++r)
            rig.render (blocks[(size_t) r]);

        const auto c = countDuring ([&]
        {
            for (size_t r = 4; r < blocks.size(); ++r)
                rig.render (blocks[r]);
        });

        EXPECT_EQ (c.allocations, 0) << copies << " copies";
        EXPECT_EQ (c.locks, 0) << copies << " copies";
        // An engine that dropped its input would also count zero, so check that the first copy
        // really received events.
        EXPECT_GT (rig.copy (0).events().size(), 40u);
    }
}

TEST (Realtime, LongBlocksAndModeChangesAllocateNothingAndLockNothing)
{
    enginetest::Rig rig (8);
    // Two and a half times the rig's block size, so a render has to be split into two full pieces
    // and a half one.
    const int longBlock = 5 * enginetest::Rig::block / 2;

    std::vector<juce::MidiBuffer> blocks;
    for (int r = 0; r < 40; ++r)
        blocks.push_back (busyBlock (r));

    for (int r = 0; r < 4; ++r)
        rig.render (blocks[(size_t) r], longBlock);

    const auto c = countDuring ([&]
    {
        for (size_t r = 4; r < blocks.size(); ++r)
        {
            // Every fifth block switches between per-voice and pass-through routing.
            if (r % 5 == 0)
                rig.engine.perVoiceMode.store (! rig.engine.perVoiceMode.load());
            rig.render (blocks[r], longBlock);
        }
    });

    EXPECT_EQ (c.allocations, 0);
    EXPECT_EQ (c.locks, 0);
    // Shows that the split happened: the copy saw full blocks, but never a longer one.
    EXPECT_EQ (rig.copy (0).longestBlock(), enginetest::Rig::block);
}

TEST (Realtime, NewSetIsTakenOverWithoutAllocationOrLock)
{
    enginetest::Rig rig (4);
    auto warm = busyBlock (0);
    rig.render (warm);
    // Building the new set stays outside the count; only the first render that uses it is
    // measured.
    rig.install (6);

    auto next = busyBlock (1);
    const auto c = countDuring ([&] { rig.render (next); });
    EXPECT_EQ (c.allocations, 0);
    EXPECT_EQ (c.locks, 0);
    // Index 5 exists only in the set of six, so events there show that the new set is playing.
    EXPECT_GT (rig.copy (5).events().size(), 0u);
}

TEST (Realtime, ProcessorProcessBlockAllocatesNothingAndLocksNothing)
{
    auto p = proctest::makeProcessor();
    p->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (proctest::loadAndWait (*p));

    std::vector<juce::MidiBuffer> blocks;
    for (int r = 0; r < 40; ++r)
        blocks.push_back (busyBlock (r));
    juce::AudioBuffer<float> audio (2, 512);

    for (int r = 0; r < 4; ++r)
        p->processBlock (audio, blocks[(size_t) r]);

    for (bool following : { false, true })
    {
        // Following asks the MTS-ESP client for every note-on on this thread, too.
        p->followingMaster.store (following);
        // processBlock takes the MIDI buffer by non-const reference and may change it, so each
        // pass gets fresh copies, made before counting. Blocks 0 to 3 served as warm-up.
        std::vector<juce::MidiBuffer> run (blocks.begin() + 4, blocks.end());
        const auto counts = countDuring ([&]
        {
            for (auto& midi : run)
                p->processBlock (audio, midi);
        });
        EXPECT_EQ (counts.allocations, 0) << "following " << following;
        EXPECT_EQ (counts.locks, 0) << "following " << following;
    }
}
}
