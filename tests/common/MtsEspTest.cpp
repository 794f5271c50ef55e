// MtsEsp over the stand-in and over missing or deficient libraries, in one process.

#include "MtsEsp.h"
#include "MtsStandIn.h"

#include <gtest/gtest.h>

#include "platform/LibraryFile.h"
#include "platform/MtsEspLocation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#if ! defined (_WIN32)
 #include <sys/stat.h>
#endif

namespace
{
// Offsets in cents from equal temperament, by MIDI key, for the first built-in makam. Key 64 on
// tonic 0 lies about 15.09 cents low, while the tonic's own keys, such as 60, stay at 0.
KeyOffsets rastOn (int tonic)
{
    KeyOffsets offsets;
    makeKeyOffsets (offsets, builtInMakams()[0].cents, tonic);
    return offsets;
}

// nullopt removes the variable. On Windows an empty string removes it too, so a variable that is
// set but empty can be tested on the other platforms alone.
void setVariable (const char* name, const std::optional<std::string>& value)
{
#if defined (_WIN32)
    _putenv_s (name, value ? value->c_str() : "");   // "" removes it
#else
    if (value)
        setenv (name, value->c_str(), 1);
    else
        unsetenv (name);
#endif
}

// Sets or removes an environment variable for one scope and puts the former state back, including
// "not set". The environment belongs to the whole process, so a change left behind would reach
// later tests.
class ScopedVariable
{
public:
    ScopedVariable (const char* n, std::optional<std::string> value) : name (n)
    {
        // Copied into a string before the change, because the pointer from getenv may not outlast
        // the next setenv or _putenv_s.
        if (const char* old = std::getenv (name))
            previous = old;
        setVariable (name, value);
    }
    ~ScopedVariable() { setVariable (name, previous); }

private:
    // Kept as a pointer and read again in the destructor, so the name must outlive the object; the
    // callers pass literals.
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

//==============================================================================
#if defined (_WIN32)
TEST (MtsEspLocation, LoadsFromTheKnownFolderAndTestsTheFolderOfCommonProgramFiles)
{
    const struct { std::optional<std::string> variable; const char* tested; } cases[] = {
        { std::nullopt,            "C:\\Program Files\\Common Files\\MTS-ESP\\LIBMTS.dll" },
        { std::string ("D:\\c"),   "D:\\c\\MTS-ESP\\LIBMTS.dll" },
        { std::string ("D:\\a b"), "D:\\a b\\MTS-ESP\\LIBMTS.dll" },
    };
    // The path from the first case; the later cases must give the same one, whatever their
    // variable says.
    std::string loaded;
    for (const auto& c : cases)
    {
        ScopedVariable v ("CommonProgramFiles", c.variable);
        EXPECT_EQ (platform::mtsEspInstallTestPath(), c.tested) << c.variable.value_or ("(unset)");

        // The known folder of common program files, whatever the variable says.
        const auto path = mtsEspLibraryPath();
        // Guards the subtraction below: 19 is the length of "\MTS-ESP\LIBMTS.dll", and a shorter
        // path would wrap size() - 19 around and make substr throw.
        ASSERT_GT (path.size(), 19u);
        EXPECT_EQ (path.substr (path.size() - 19), "\\MTS-ESP\\LIBMTS.dll");
        EXPECT_EQ (path.find ("D:\\"), std::string::npos) << path;
        if (loaded.empty())
            loaded = path;
        EXPECT_EQ (path, loaded);
    }
}
#else
TEST (MtsEspLocation, FollowsCommonProgramFilesElseUsrLocalLib)
{
    // An empty variable counts as unset. Otherwise the library would be sought under /MTS-ESP at
    // the root.
    const struct { std::optional<std::string> variable; const char* path; } cases[] = {
        { std::nullopt,          "/usr/local/lib/libMTS.so" },
        { std::string(),         "/usr/local/lib/libMTS.so" },
        { std::string ("/opt/c"), "/opt/c/MTS-ESP/libMTS.so" },
        { std::string ("/a b/ü"), "/a b/ü/MTS-ESP/libMTS.so" },
    };
    for (const auto& c : cases)
    {
        ScopedVariable v ("CommonProgramFiles", c.variable);
        EXPECT_EQ (mtsEspLibraryPath(), c.path) << c.variable.value_or ("(unset)");
    }
}
#endif

TEST (MtsEspLocation, InstalledOnlyWhenTheLibraryFileExists)
{
    {
        // isMtsEspInstalled takes no path, so its answer has to come from what the living fixture
        // set up. The separate scopes end one fixture before the next begins.
        MtsStandIn mts;
        EXPECT_TRUE (isMtsEspInstalled());
    }
    {
        MtsStandIn mts (MtsStandIn::Library::missing);
        EXPECT_FALSE (isMtsEspInstalled());
    }
    {
        MtsStandIn mts (MtsStandIn::Library::missing);
        std::filesystem::create_directory (std::filesystem::u8path (mts.libraryPath()));   // a folder of that name is no library
        EXPECT_FALSE (isMtsEspInstalled());
    }
}

TEST (MtsEspFrequency, Is440AtKey69AndFollowsTheOffsets)
{
    // The frequency is 440 * 2^((key - 69 + cents / 100) / 12): twelve keys and 1200 cents both
    // double it.
    EXPECT_DOUBLE_EQ (mtsFrequency (69, 0.0), 440.0);
    EXPECT_DOUBLE_EQ (mtsFrequency (81, 0.0), 880.0);
    EXPECT_DOUBLE_EQ (mtsFrequency (69, 1200.0), 880.0);
    EXPECT_NEAR (mtsFrequency (60, 0.0), 261.6255653, 1e-6);

    const auto f = mtsFrequencies (rastOn (0));
    // Key 64 is five semitones below 69 and the makam lowers it by 15.09 cents, which gives about
    // 326.77 Hz instead of 329.63. Key 60 has offset 0, so the next check can be exact.
    EXPECT_NEAR (f[64], 440.0 * std::pow (2.0, (-15.0943396 / 100.0 - 5) / 12.0), 1e-6);
    EXPECT_DOUBLE_EQ (f[60], mtsFrequency (60, 0.0));
}

//==============================================================================
struct FailureCase
{
    const char* name;
    MtsStandIn::Library library;
    // installed speaks of the file, loaded of its entries: a sound library without the needed
    // entries is installed but not loaded. canRegisterMaster stays true in all the rows, because
    // without a loaded library no other master can be seen.
    bool installed, loaded, canRegisterMaster, ipc;
    int clients;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. Without it a failure would print the struct's raw bytes.
void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }

class MtsEspFailure : public ::testing::TestWithParam<FailureCase> {};

// Runs the whole interface once per deficient library. The calls that return nothing are there to
// show that they do no harm; the others must give the row's answers or zero.
TEST_P (MtsEspFailure, EveryCallIsInertAndAnswersFalseOrZero)
{
    const auto& c = GetParam();
    MtsStandIn fixture (c.library);
    EXPECT_EQ (isMtsEspInstalled(), c.installed);

    MtsEsp mts (fixture.libraryPath());
    EXPECT_EQ (mts.isLoaded(), c.loaded);
    EXPECT_EQ (mts.canRegisterMaster(), c.canRegisterMaster);
    mts.registerMaster();
    mts.setNoteTunings (mtsFrequencies (rastOn (0)));
    mts.setScaleName ("Rast");
    EXPECT_EQ (mts.hasIpc(), c.ipc);
    EXPECT_EQ (mts.getNumClients(), c.clients);

    // A client object is handed out even without a library, so callers can use it without a null
    // check.
    auto client = mts.registerClient();
    ASSERT_NE (client, nullptr);
    EXPECT_FALSE (client->hasMaster());
    // -1 and 128 lie just outside the MIDI range and must give 0 rather than read past a table.
    for (int note : { -1, 0, 64, 69, 127, 128 })
        EXPECT_EQ (client->retuningInSemitones (note), 0.0) << note;

    // The client goes before the MtsEsp it came from, and deregistering must be harmless although
    // no role was ever gained.
    client.reset();
    mts.deregisterMaster();
}

// A library that lacks any entry is no MTS-ESP library: none of it is used.
INSTANTIATE_TEST_SUITE_P (Libraries, MtsEspFailure, ::testing::Values (
    //                                                     installed loaded canRegister ipc clients
    FailureCase { "Missing", MtsStandIn::Library::missing,            false, false, true,  false, 0 },
    FailureCase { "NoEntries", MtsStandIn::Library::bare,             true,  false, true,  false, 0 },
    FailureCase { "NoHasMaster", MtsStandIn::Library::lacksHasMaster, true,  false, true,  false, 0 },
    FailureCase { "NoTable", MtsStandIn::Library::lacksTuningTable,   true,  false, true,  false, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
// Binary mode keeps Windows from translating line ends in the library's bytes. A file that can't
// be opened gives an empty string, which the caller has to catch.
std::string fileBytes (const std::string& path)
{
    std::ifstream in (std::filesystem::u8path (path), std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), {});
}

// The header field that names the machine: ELF e_machine, or the PE file header's Machine.
std::size_t machineField (const std::string& library)
{
    // The literal is split because a hex escape takes all the hex digits that follow: "\x7fELF"
    // would swallow the E. In ELF, e_machine follows the 16 identification bytes and the two of
    // e_type, hence 18.
    if (library.compare (0, 4, "\x7f" "ELF") == 0)
        return 18;
    // The DOS header keeps the offset of "PE\0\0" at 0x3c, and Machine follows those four bytes.
    // Two of the offset's four bytes are read, so the PE header must start below 64 KB. The
    // unsigned casts keep bytes of 0x80 and above from turning negative.
    const auto pe = (unsigned char) library[0x3c] | (unsigned char) library[0x3d] << 8;
    return (std::size_t) pe + 4;
}

// Takes the library by value and patches the copy. Both formats store the field in two bytes, low
// byte first. The bytes must reach past the header, since the indexing is unchecked.
std::string withMachine (std::string library, unsigned machine)
{
    const auto at = machineField (library);
    library[at] = (char) (machine & 0xff);
    library[at + 1] = (char) (machine >> 8);
    return library;
}

struct LibraryFileCase
{
    const char* name;
    std::function<std::string (const std::string& standIn)> bytes;   // empty result with fifo: a FIFO
    // A row with either flag has no bytes function, so the test must look at the flags first:
    // calling an empty std::function throws.
    bool isFolder = false, isFifo = false;
    // One expectation for the file check, the installed check and the loading, which must agree.
    // It defaults to false, so the rows for bad files can leave it out.
    bool works = false;
};

void PrintTo (const LibraryFileCase& c, std::ostream* os) { *os << c.name; }

#if defined (_WIN32)
constexpr unsigned otherMachine = platform::peMachineArm64;
#else
constexpr unsigned otherMachine = platform::elfMachineAarch64;
#endif

const LibraryFileCase libraryFiles[] = {
    { "TheStandIn",      [] (const std::string& s) { return s; }, false, false, true },
    { "Empty",           [] (const std::string&) { return std::string(); } },
    { "Text",            [] (const std::string&) { return std::string ("not a library\n"); } },
    { "First3000Bytes",  [] (const std::string& s) { return s.substr (0, 3000); } },
    { "First12KB",       [] (const std::string& s) { return s.substr (0, 12 * 1024); } },   // inside the code
    { "OtherMachine",    [] (const std::string& s) { return withMachine (s, otherMachine); } },
    { "HeaderOnly",      [] (const std::string& s) { return s.substr (0, 64); } },
    { "Folder",          nullptr, true },
#if ! defined (_WIN32)
    { "Fifo",            nullptr, false, true },
    { "Elf32",           [] (std::string s) { s[4] = 1; return s; } },
    { "BigEndian",       [] (std::string s) { s[5] = 2; return s; } },
    { "AnExecutable",    [] (std::string s) { s[16] = 2; return s; } },   // ET_EXEC
#else
    { "NoDll",           [] (std::string s) { s[machineField (s) + 19] &= ~0x20; return s; } },
#endif
};

class MtsLibraryFile : public ::testing::TestWithParam<LibraryFileCase> {};

// Writes the low bytes of v, lowest first: put (b, 86, 0x2022, 2) stores 22 at 86 and 20 at 87. It
// does not grow b, so the range must lie within it.
void put (std::string& b, std::size_t at, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + (std::size_t) i] = (char) ((v >> (8 * i)) & 0xff);
}

// The smallest headers each check passes: an ELF64 shared object with a PT_LOAD and a
// PT_DYNAMIC, a PE32+ DLL with one section; both files 4096 bytes long.
std::string minimalElf()
{
    // A 64-byte ELF header and two program headers of 56 bytes each, 176 bytes in all. The rest of
    // the 4096-byte file exists as a number passed to the check.
    std::string b (64 + 2 * 56, '\0');
    b.replace (0, 7, "\x7f" "ELF\x02\x01\x01");
    put (b, 16, 3, 2);     // ET_DYN
    put (b, 18, platform::elfMachineX86_64, 2);
    put (b, 20, 1, 4);
    put (b, 32, 64, 8);    // program headers at 64
    put (b, 52, 64, 2);
    put (b, 54, 56, 2);
    put (b, 56, 2, 2);
    put (b, 64, 1, 4);                                          // PT_LOAD
    put (b, 64 + 8, 0, 8);    put (b, 64 + 32, 4096, 8);        // the whole file
    put (b, 120, 2, 4);                                         // PT_DYNAMIC
    // The second header starts at 64 + 56 = 120. Its offset 3000 plus its size 1096 is exactly
    // 4096, so a file one byte shorter must fail.
    put (b, 120 + 8, 3000, 8); put (b, 120 + 32, 1096, 8);      // up to its last byte
    return b;
}

std::string minimalPe()
{
    // DOS header 64, signature and file header 24, optional header 240 and one section header 40:
    // 368 bytes. The optional header therefore starts at 88 and the section header at 328.
    std::string b (64 + 24 + 240 + 40, '\0');
    b.replace (0, 2, "MZ");
    put (b, 0x3c, 64, 4);
    // The length is given because the signature ends in two NULs, which a plain C string would
    // lose.
    b.replace (64, 4, std::string ("PE\0\0", 4));
    put (b, 68, platform::peMachineAmd64, 2);
    put (b, 70, 1, 2);        // one section
    put (b, 84, 240, 2);      // optional header size
    put (b, 86, 0x2022, 2);   // DLL, large addresses, executable
    put (b, 88, 0x20b, 2);    // PE32+
    put (b, 88 + 60, 512, 4); // size of the headers
    // Size 3584 from offset 512 ends at 4096, so here too a file of 4095 bytes is too short.
    put (b, 328 + 16, 3584, 4); put (b, 328 + 20, 512, 4);   // raw data up to the file's end
    return b;
}

struct HeaderCase
{
    const char* name;
    std::function<void (std::string&)> change;
    // Passed apart from the bytes: the checks see the start of a file and its full length, so a
    // small header can stand for a larger file.
    unsigned long long fileSize;
    bool fits;
};

void PrintTo (const HeaderCase& c, std::ostream* os) { *os << c.name; }
} // namespace

// The checks of both formats, on every platform (each platform only loads its own).
TEST (LibraryHeaders, OnlyWholeLibrariesOfTheGivenMachineFit)
{
    // Each row changes one thing in the sound header. An offset of 2^64 - 1 plus the segment's
    // 4096 bytes wraps to 4095, which would seem to lie inside the file if the sum were trusted.
    // Three headers would need 64 + 3 * 56 = 232 bytes, but 176 are there.
    const HeaderCase elf[] = {
        { "as made",                    [] (std::string&) {}, 4096, true },
        { "file one byte short",        [] (std::string&) {}, 4095, false },
        { "another machine",            [] (std::string& b) { put (b, 18, platform::elfMachineAarch64, 2); }, 4096, false },
        { "an executable",              [] (std::string& b) { put (b, 16, 2, 2); }, 4096, false },
        { "32-bit",                     [] (std::string& b) { b[4] = 1; }, 4096, false },
        { "big-endian",                 [] (std::string& b) { b[5] = 2; }, 4096, false },
        { "no PT_DYNAMIC",              [] (std::string& b) { put (b, 120, 4, 4); }, 4096, false },
        { "no PT_LOAD",                 [] (std::string& b) { put (b, 64, 4, 4); }, 4096, false },
        { "headers past the bytes read",[] (std::string& b) { put (b, 56, 3, 2); }, 4096, false },
        { "offset that wraps around",   [] (std::string& b) { put (b, 64 + 8, ~0ull, 8); }, 4096, false },
        { "PN_XNUM count",              [] (std::string& b) { put (b, 56, 0xffff, 2); }, 4096, false },
        { "cut before the header ends", [] (std::string& b) { b.resize (63); }, 63, false },
    };
    for (const auto& c : elf)
    {
        // A fresh header for each row, so changes don't add up.
        auto b = minimalElf();
        c.change (b);
        EXPECT_EQ (platform::elfLibraryFits (b, c.fileSize, platform::elfMachineX86_64), c.fits) << "ELF " << c.name;
        // The check for the other format must refuse these bytes too, sound or not.
        EXPECT_FALSE (platform::peLibraryFits (b, c.fileSize, platform::peMachineAmd64)) << "ELF " << c.name;
    }
    EXPECT_FALSE (platform::elfLibraryFits (minimalElf(), 4096, 0)) << "an unknown machine fits nothing";

    // Raw data at 0xffffff00 with 3584 bytes would end at 3328 in 32-bit arithmetic, well inside
    // the file, so the end must be computed wider. Two sections would need 328 + 80 = 408 bytes of
    // the 368.
    const HeaderCase pe[] = {
        { "as made",                 [] (std::string&) {}, 4096, true },
        { "file one byte short",     [] (std::string&) {}, 4095, false },
        { "another machine",         [] (std::string& b) { put (b, 68, platform::peMachineArm64, 2); }, 4096, false },
        { "a program, no DLL",       [] (std::string& b) { put (b, 86, 0x0022, 2); }, 4096, false },
        { "PE32",                    [] (std::string& b) { put (b, 88, 0x10b, 2); }, 4096, false },
        { "no sections",             [] (std::string& b) { put (b, 70, 0, 2); }, 4096, false },
        { "section table past them", [] (std::string& b) { put (b, 70, 2, 2); }, 4096, false },
        { "PE header past the bytes",[] (std::string& b) { put (b, 0x3c, 0xfffffff0u, 4); }, 4096, false },
        { "headers past the file",   [] (std::string& b) { put (b, 88 + 60, 8192, 4); }, 4096, false },
        { "raw data that wraps",     [] (std::string& b) { put (b, 328 + 20, 0xffffff00u, 4); }, 4096, false },
    };
    for (const auto& c : pe)
    {
        auto b = minimalPe();
        c.change (b);
        EXPECT_EQ (platform::peLibraryFits (b, c.fileSize, platform::peMachineAmd64), c.fits) << "PE " << c.name;
        EXPECT_FALSE (platform::elfLibraryFits (b, c.fileSize, platform::elfMachineX86_64)) << "PE " << c.name;
    }
}

// Whatever sits at the library's path, nothing crashes or blocks, and only the real thing
// counts as installed and gets loaded.
TEST_P (MtsLibraryFile, OnlyAWholeLibraryOfThisMachineIsInstalledAndLoaded)
{
    const auto& c = GetParam();
    // The bytes are read while the first fixture lives, and its scope ends before the second one
    // is made, so the two don't overlap.
    std::string standIn;
    {
        MtsStandIn original;
        standIn = fileBytes (original.libraryPath());
    }
    // Catches a failed read, which gives an empty string, before the rows index into the header
    // unchecked.
    ASSERT_GT (standIn.size(), 4096u);

    // Starts without a library, which leaves its path free for the folder, FIFO or file of this
    // row.
    MtsStandIn fixture (MtsStandIn::Library::missing);
    const auto path = std::filesystem::u8path (fixture.libraryPath());
    if (c.isFolder)
        ASSERT_TRUE (std::filesystem::create_directory (path));
#if ! defined (_WIN32)
    else if (c.isFifo)
        ASSERT_EQ (mkfifo (fixture.libraryPath().c_str(), 0600), 0);
#endif
    else
    {
        // The stream is local to this block, so the file is flushed and closed before the checks
        // below open it.
        std::ofstream out (path, std::ios::binary);
        const auto bytes = c.bytes (standIn);
        out.write (bytes.data(), (std::streamsize) bytes.size());
        ASSERT_TRUE (out.good());
    }

    // For the FIFO this must also return: a plain open for reading would wait for a writer that
    // never comes.
    EXPECT_EQ (platform::isLoadableLibraryFile (fixture.libraryPath()), c.works);
    EXPECT_EQ (isMtsEspInstalled(), c.works);

    MtsEsp mts (fixture.libraryPath());
    EXPECT_EQ (mts.isLoaded(), c.works);
    EXPECT_EQ (mts.hasIpc(), c.works);
    EXPECT_TRUE (mts.canRegisterMaster());
    EXPECT_FALSE (mts.registerClient()->hasMaster());
}

// GoogleTest allows letters, digits and underscores in these names, so the rows' names have no
// spaces.
INSTANTIATE_TEST_SUITE_P (Files, MtsLibraryFile, ::testing::ValuesIn (libraryFiles),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (MtsEspInProcess, ClientsReadTheMasterOfTheSameProcess)
{
    // Declared before the MtsEsp objects, so it is destroyed after them and outlives their use of
    // the library.
    MtsStandIn fixture;
    const auto library = fixture.libraryPath();
    MtsEsp master (library), plugin1 (library), plugin2 (library);   // the program and two plug-in instances in one process
    ASSERT_TRUE (master.isLoaded());
    EXPECT_TRUE (master.hasIpc());

    // The clients come from two MtsEsp objects and are counted through a third: the state is
    // shared through the library, not held in an MtsEsp.
    auto a = plugin1.registerClient();
    auto b = plugin2.registerClient();
    EXPECT_FALSE (a->hasMaster());
    EXPECT_EQ (master.getNumClients(), 2);

    ASSERT_TRUE (master.canRegisterMaster());
    master.registerMaster();
    const auto offsets = rastOn (0);
    master.setNoteTunings (mtsFrequencies (offsets));
    master.setScaleName ("Rast");

    EXPECT_FALSE (plugin1.canRegisterMaster());
    // Raw pointers for the loop; a and b keep the ownership, and b is reset further down.
    for (auto* client : { a.get(), b.get() })
    {
        EXPECT_TRUE (client->hasMaster());
        // Offsets are in cents and retuning in semitones, hence the division: -15.09 cents at key
        // 64 read as -0.1509.
        for (int note : { 0, 60, 64, 69, 71, 127 })
            EXPECT_NEAR (client->retuningInSemitones (note), offsets[(size_t) note] / 100.0, 1e-9) << note;
    }
    EXPECT_EQ (fixture.publishedScaleName(), "Rast");

    // Destroying a client takes it off the count, with no separate call.
    b.reset();
    EXPECT_EQ (master.getNumClients(), 1);

    // The client falls back to 0 although the Rast frequencies were the last ones sent, and
    // another instance may now take the role.
    master.deregisterMaster();
    EXPECT_FALSE (a->hasMaster());
    EXPECT_EQ (a->retuningInSemitones (64), 0.0);
    EXPECT_TRUE (plugin2.canRegisterMaster());
}

TEST (MtsEspInProcess, DestroyingTheMasterObjectGivesUpTheRole)
{
    MtsStandIn fixture;
    MtsEsp plugin (fixture.libraryPath());
    // The client belongs to an object that outlives the master, so it can watch the role being
    // given up without an explicit deregisterMaster.
    auto client = plugin.registerClient();
    {
        MtsEsp master (fixture.libraryPath());
        master.registerMaster();
        EXPECT_TRUE (client->hasMaster());
    }
    EXPECT_FALSE (client->hasMaster());
    EXPECT_TRUE (plugin.canRegisterMaster());
}

TEST (MtsEspInProcess, ANewMasterStartsFromEqualTemperament)
{
    MtsStandIn fixture;
    const auto library = fixture.libraryPath();
    MtsEsp first (library), second (library);
    auto client = first.registerClient();

    first.registerMaster();
    first.setNoteTunings (mtsFrequencies (rastOn (0)));
    first.setScaleName ("Rast");
    // The first master leaves after publishing Rast. Its tuning and scale name must not show
    // through when the second one registers without sending either.
    first.deregisterMaster();

    second.registerMaster();
    EXPECT_TRUE (client->hasMaster());
    // A tolerance rather than equality, as the retuning is worked out from frequencies in floating
    // point.
    EXPECT_NEAR (client->retuningInSemitones (64), 0.0, 1e-12);
    EXPECT_EQ (fixture.publishedScaleName(), "");
}

TEST (MtsEspInProcess, NonPositiveOrNonFiniteFrequenciesRetuneByZero)
{
    MtsStandIn fixture;
    MtsEsp mts (fixture.libraryPath());
    auto client = mts.registerClient();
    mts.registerMaster();

    auto f = mtsFrequencies (rastOn (0));
    // Zero, negative, NaN and infinite values have no usable logarithm, so a retuning computed
    // from them would not be a finite number.
    f[10] = 0.0;
    f[11] = -440.0;
    f[12] = NAN;
    f[13] = INFINITY;
    mts.setNoteTunings (f);
    for (int note : { 10, 11, 12, 13 })
        EXPECT_EQ (client->retuningInSemitones (note), 0.0) << note;
    // The bad entries affect their own keys alone; the rest of the table is still taken.
    EXPECT_NEAR (client->retuningInSemitones (64), rastOn (0)[64] / 100.0, 1e-9);
}
