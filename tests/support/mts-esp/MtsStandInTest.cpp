// The stand-in across real processes: the master role, the published tuning, the client
// count, and what a crash leaves behind.

#include "MtsEsp.h"
#include "MtsStandIn.h"

#include <gtest/gtest.h>

#include <string>

#if defined (_WIN32)
 #include <windows.h>
 #include <aclapi.h>
 #include <vector>
#else
 #include <fcntl.h>
 #include <sys/mman.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// Reference tuning worked out in this process: makam index 0 on key 0, the same pair a peer gets
// with "tune 0 0". Values are in cents per MIDI key, hence the division by 100 where tests compare
// semitones.
KeyOffsets rastOnC()
{
    KeyOffsets offsets;
    makeKeyOffsets (offsets, builtInMakams()[0].cents, 0);
    return offsets;
}

// std::stod throws when a reply does not begin with a number, so such a reply fails the test
// instead of passing as 0.
double number (const std::string& text) { return std::stod (text); }
} // namespace

//==============================================================================
TEST (MtsCrossProcess, AClientSeesTheOtherProcessesMasterAndIsCounted)
{
    // Declared first so that it is destroyed last, after the peer and the library wrapper that
    // work with its state.
    MtsStandIn fixture;
    MtsPeer program;
    ASSERT_EQ (program.ask ("master"), "ok");
    ASSERT_EQ (program.ask ("tune 0 0"), "ok");   // Rast on C
    // Holding the master role does not count as being a client.
    EXPECT_EQ (program.ask ("clients"), "0");

    MtsEsp plugin (fixture.libraryPath());
    auto client = plugin.registerClient();
    EXPECT_TRUE (client->hasMaster());
    EXPECT_NEAR (client->retuningInSemitones (64), rastOnC()[64] / 100.0, 1e-9);
    EXPECT_NEAR (client->retuningInSemitones (69), rastOnC()[69] / 100.0, 1e-9);
    // A fixed value, about 15.09 cents below the equal-tempered key 64. The checks above use
    // makeKeyOffsets for their expected value, so this one also catches an error in that
    // calculation.
    EXPECT_NEAR (client->retuningInSemitones (64), -0.150943396, 1e-6);
    EXPECT_EQ (program.ask ("clients"), "1");
    EXPECT_EQ (program.ask ("ipc"), "yes");
    EXPECT_EQ (fixture.publishedScaleName(), "Rast");

    // Destroying the handle is what deregisters the client; the other process sees the count fall
    // from 1 to 0.
    client.reset();
    EXPECT_EQ (program.ask ("clients"), "0");
}

TEST (MtsCrossProcess, AMasterHereIsReadByAClientThere)
{
    MtsStandIn fixture;
    MtsEsp program (fixture.libraryPath());
    ASSERT_TRUE (program.canRegisterMaster());
    program.registerMaster();
    program.setNoteTunings (mtsFrequencies (rastOnC()));
    program.setScaleName ("Rast");

    MtsPeer synth;
    EXPECT_EQ (synth.ask ("has-master"), "yes");
    EXPECT_NEAR (number (synth.ask ("retune 64")), rastOnC()[64] / 100.0, 1e-9);
    EXPECT_NEAR (number (synth.ask ("retune 69")), rastOnC()[69] / 100.0, 1e-9);
    // The queries above were enough to make the peer one client; the explicit "client" below adds
    // a second registration from the same process.
    EXPECT_EQ (program.getNumClients(), 1);
    EXPECT_EQ (synth.ask ("client"), "ok");
    EXPECT_EQ (program.getNumClients(), 2);
    EXPECT_EQ (synth.ask ("can-master"), "no");

    // Non-ASCII characters must come through the published name unchanged.
    program.setScaleName ("Hüseyni · 53");
    EXPECT_EQ (fixture.publishedScaleName(), "Hüseyni · 53");
}

TEST (MtsCrossProcess, ClientRetuningIsZeroWithoutAMaster)
{
    MtsStandIn fixture;
    MtsPeer synth;
    EXPECT_EQ (synth.ask ("has-master"), "no");
    // Includes both ends of the MIDI range, 0 and 127. The comparison is exact: without a master
    // there is no rounding to allow for.
    for (const char* note : { "0", "64", "69", "127" })
        EXPECT_EQ (number (synth.ask (std::string ("retune ") + note)), 0.0) << note;

    MtsEsp here (fixture.libraryPath());
    auto client = here.registerClient();
    EXPECT_FALSE (client->hasMaster());
    EXPECT_EQ (client->retuningInSemitones (64), 0.0);
    // One client in the peer and one here: clients are counted even while no master exists.
    EXPECT_EQ (here.getNumClients(), 2);
}

//==============================================================================
// How the first master goes: it deregisters, or its process dies.
class MtsMasterRole : public ::testing::TestWithParam<bool> {};

// Runs once for each way of leaving. One client stays registered throughout, so it must notice the
// loss and the new master without registering again.
TEST_P (MtsMasterRole, ASecondMasterIsRefusedUntilTheFirstHasGone)
{
    const bool firstDies = GetParam();
    MtsStandIn fixture;
    MtsPeer first, second;
    ASSERT_EQ (first.ask ("master"), "ok");
    ASSERT_EQ (first.ask ("tune 0 0"), "ok");

    EXPECT_EQ (second.ask ("can-master"), "no");
    EXPECT_EQ (second.ask ("master"), "refused");
    MtsEsp here (fixture.libraryPath());
    EXPECT_FALSE (here.canRegisterMaster());
    auto client = here.registerClient();
    EXPECT_TRUE (client->hasMaster());

    if (firstDies)
        first.kill();
    else
        ASSERT_EQ (first.ask ("unmaster"), "ok");

    EXPECT_FALSE (client->hasMaster());
    // The first master's tuning must not linger once it has gone.
    EXPECT_EQ (client->retuningInSemitones (64), 0.0);
    EXPECT_EQ (second.ask ("can-master"), "yes");
    EXPECT_EQ (second.ask ("master"), "ok");
    // The role is taken again, now by the second peer, so this process is still refused.
    EXPECT_FALSE (here.canRegisterMaster());
    EXPECT_TRUE (client->hasMaster());

    // The new master publishes its own tuning (Hicaz on D), not the first one's.
    ASSERT_EQ (second.ask ("tune 2 2"), "ok");
    KeyOffsets hicaz;
    makeKeyOffsets (hicaz, builtInMakams()[2].cents, 2);
    EXPECT_NEAR (client->retuningInSemitones (64), hicaz[64] / 100.0, 1e-9);
}

// The parameter is firstDies, so false gives the test name suffix "Deregisters" and true gives
// "Dies".
INSTANTIATE_TEST_SUITE_P (FirstMaster, MtsMasterRole, ::testing::Values (false, true),
    [] (const auto& info) { return info.param ? "Dies" : "Deregisters"; });

// One process registers twice and another once, giving 3. Killing the first must drop both of its
// registrations, leaving 1, and the survivor can still deregister normally to reach 0.
TEST (MtsCrossProcess, AClientThatDiedIsNoLongerCounted)
{
    MtsStandIn fixture;
    MtsEsp program (fixture.libraryPath());
    program.registerMaster();

    MtsPeer synth, other;
    ASSERT_EQ (synth.ask ("client"), "ok");
    ASSERT_EQ (synth.ask ("client"), "ok");
    ASSERT_EQ (other.ask ("client"), "ok");
    EXPECT_EQ (program.getNumClients(), 3);

    synth.kill();
    EXPECT_EQ (program.getNumClients(), 1);
    EXPECT_EQ (other.ask ("unclient"), "ok");
    EXPECT_EQ (program.getNumClients(), 0);
}

TEST (MtsCrossProcess, OnlyTheMasterPublishes)
{
    MtsStandIn fixture;
    MtsPeer program;
    ASSERT_EQ (program.ask ("master"), "ok");
    ASSERT_EQ (program.ask ("tune 0 0"), "ok");

    MtsEsp intruder (fixture.libraryPath());
    intruder.registerMaster();   // refused by the library: the role is taken
    // 1000 Hz on each key lies some 19 semitones above key 64, so a leak into the published tuning
    // could not hide within the tolerance below.
    std::array<double, 128> junk;
    junk.fill (1000.0);
    intruder.setNoteTunings (junk);
    intruder.setScaleName ("junk");

    auto client = intruder.registerClient();
    EXPECT_NEAR (client->retuningInSemitones (64), rastOnC()[64] / 100.0, 1e-9);
    EXPECT_EQ (fixture.publishedScaleName(), "Rast");
}

// The inner scope ends the first library wrapper before its fixture, with the master role still
// registered, so the second half starts after a complete teardown.
TEST (MtsCrossProcess, AFixtureAfterAnEarlierOneMeetsOnlyItsOwnPeers)
{
    {
        MtsStandIn fixture;
        MtsEsp mts (fixture.libraryPath());
        mts.registerMaster();
    }
    MtsStandIn fixture;
    MtsPeer program;
    ASSERT_EQ (program.ask ("master"), "ok");
    MtsEsp here (fixture.libraryPath());   // the library reloads and maps the new fixture's state
    EXPECT_FALSE (here.canRegisterMaster());
}

//==============================================================================
#if defined (_WIN32)
// The named file mapping: owned by the user (not by the token's default owner, which the
// next process would refuse) and open to the user alone.
TEST (MtsStandInSharedMemory, BelongsToTheUserAlone)
{
    MtsStandIn fixture;
    MtsEsp mts (fixture.libraryPath());
    ASSERT_TRUE (mts.hasIpc());

    HANDLE token = nullptr;
    ASSERT_TRUE (OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    // Called without a buffer just to learn the size; it is expected to fail, so its result is not
    // checked.
    GetTokenInformation (token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user (size);
    ASSERT_TRUE (GetTokenInformation (token, TokenUser, user.data(), size, &size));
    CloseHandle (token);
    // Points into the user buffer, which must therefore outlive the comparisons below.
    const PSID me = reinterpret_cast<TOKEN_USER*> (user.data())->User.Sid;

    // Drops the leading slash of the POSIX-style name and puts the rest in the session's Local
    // namespace.
    const std::string name = "Local\\" + fixture.sharedMemoryName().substr (1);
    HANDLE mapping = OpenFileMappingA (READ_CONTROL, FALSE, name.c_str());
    ASSERT_NE (mapping, nullptr) << name;

    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // owner and dacl point into descriptor, so it is freed only after the last check that reads
    // them.
    ASSERT_EQ (GetSecurityInfo (mapping, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                &owner, nullptr, &dacl, nullptr, &descriptor), (DWORD) ERROR_SUCCESS);
    EXPECT_TRUE (owner != nullptr && EqualSid (owner, me));
    // A null DACL would grant everyone full access, so it must be ruled out before counting
    // entries. A single allow entry naming this user then leaves no one else with access.
    ASSERT_NE (dacl, nullptr);
    ASSERT_EQ (dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE (GetAce (dacl, 0, &ace));
    EXPECT_EQ (static_cast<ACE_HEADER*> (ace)->AceType, ACCESS_ALLOWED_ACE_TYPE);
    // The SID is stored inline in the entry, beginning at SidStart, so its address serves as the
    // PSID.
    EXPECT_TRUE (EqualSid ((PSID) &static_cast<ACCESS_ALLOWED_ACE*> (ace)->SidStart, me));
    LocalFree (descriptor);
    CloseHandle (mapping);
}
#else
// POSIX shared memory.
TEST (MtsStandInSharedMemory, BelongsToTheUserAlone)
{
    MtsStandIn fixture;
    MtsEsp mts (fixture.libraryPath());
    ASSERT_TRUE (mts.hasIpc());

    struct stat info {};
    // Linux shows POSIX shared memory objects as files under /dev/shm; the name already begins
    // with the slash.
    ASSERT_EQ (stat (("/dev/shm" + fixture.sharedMemoryName()).c_str(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    EXPECT_EQ (info.st_uid, geteuid());
}

TEST (MtsStandInSharedMemory, AnObjectOthersMayWriteIsNotUsed)
{
    MtsStandIn fixture;
    // Created before the library is loaded, so the library finds an existing object. O_EXCL makes
    // this step fail if one is already there.
    const int fd = shm_open (fixture.sharedMemoryName().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE (fd, 0);
    // fchmod is not subject to the umask, unlike the mode given to shm_open, so the object really
    // ends up with 0666.
    fchmod (fd, 0666);   // as a planted object would be
    close (fd);

    MtsEsp mts (fixture.libraryPath());
    // Refusing the object costs only the sharing: the library still loads, but registrations made
    // through it show neither a master nor a client.
    EXPECT_TRUE (mts.isLoaded());
    EXPECT_FALSE (mts.hasIpc());
    mts.registerMaster();
    auto client = mts.registerClient();
    EXPECT_FALSE (client->hasMaster());
    EXPECT_EQ (mts.getNumClients(), 0);
}
#endif
