/*
 * Turns cent offsets into frequencies and passes calls on to an MTS-ESP library found at run time.
 * Impl opens the library and fills a set of function pointers, all or none, and the forwarding
 * methods test the pointer they need, so a failed load takes no separate path. Clients keep a raw
 * pointer to that Impl and read the master's table through it. Registration as master is
 * remembered there too, so that destruction can undo it.
 */
#include "MtsEsp.h"

#include "platform/DynamicLibrary.h"
#include "platform/LibraryFile.h"
#include "platform/MtsEspLocation.h"

#include <algorithm>
#include <cmath>

std::string mtsEspLibraryPath() { return platform::mtsEspLoadPath(); }

bool isMtsEspInstalled() { return platform::isLoadableLibraryFile (platform::mtsEspInstallTestPath()); }

double clampOffset (double offsetCents)
{
    // Without this test a NaN would come out as -6400: comparisons with NaN are false, so std::max
    // would keep its first argument.
    if (std::isnan (offsetCents))
        return 0.0;
    return std::min (offsetLimit, std::max (-offsetLimit, offsetCents));
}

void clampOffsets (KeyOffsets& offsets)
{
    for (auto& o : offsets)
        o = clampOffset (o);
}

double mtsFrequency (int key, double offsetCents)
{
    // Works in semitones from key 69: key 60 with no offset is -9, so 440 * 2^(-0.75), about
    // 261.63 Hz. With offsets held to 64 semitones, keys 0..127 span about 0.2 Hz to 506 kHz.
    return 440.0 * std::pow (2.0, (clampOffset (offsetCents) / 100.0 + key - 69) / 12.0);
}

std::array<double, 128> mtsFrequencies (const KeyOffsets& offsets)
{
    std::array<double, 128> f {};
    for (int i = 0; i < 128; ++i)
        f[(size_t) i] = mtsFrequency (i, offsets[(size_t) i]);
    return f;
}

//==============================================================================
namespace
{
// What the library sees of a client: opaque to it, ours to free.
struct ClientRecord
{
    ClientRecord()
    {
        for (int i = 0; i < 128; ++i)
            frequencies[i] = mtsFrequency (i, 0.0);
    }

    double frequencies[128];
};

// Function is deduced from the pointer passed in, so that pointer's declared type decides how the
// entry is called; nothing compares it with the library's own signature.
template <typename Function>
void resolve (const platform::DynamicLibrary& lib, Function& f, const char* name)
{
    f = reinterpret_cast<Function> (lib.symbol (name));
}
} // namespace

struct MtsEsp::Impl
{
    explicit Impl (const std::string& path) : library (path)
    {
        resolve (library, registerMaster, "MTS_RegisterMaster");
        resolve (library, deregisterMaster, "MTS_DeregisterMaster");
        resolve (library, hasMaster, "MTS_HasMaster");
        resolve (library, hasIpc, "MTS_HasIPC");
        resolve (library, getNumClients, "MTS_GetNumClients");
        resolve (library, setNoteTunings, "MTS_SetNoteTunings");
        resolve (library, setScaleName, "MTS_SetScaleName");
        resolve (library, registerClient, "MTS_RegisterClient");
        resolve (library, deregisterClient, "MTS_DeregisterClient");

        // Local, because the table's address is fetched once, below; later reads go through table.
        const double* (*getTuningTable)() = nullptr;
        resolve (library, getTuningTable, "MTS_GetTuningTable");

        // Another library at this path, or a part of one, is not MTS-ESP: none of its
        // functions is called, whatever they happen to be named.
        const bool complete = registerMaster != nullptr && deregisterMaster != nullptr && hasMaster != nullptr
                              && hasIpc != nullptr && getNumClients != nullptr && setNoteTunings != nullptr
                              && setScaleName != nullptr && registerClient != nullptr
                              && deregisterClient != nullptr && getTuningTable != nullptr;
        if (! complete)
        {
            // Pointers that did resolve must not outlive the open library, as the other methods
            // call whatever is not null. The return leaves table null as well, which keeps
            // MtsEspClient::hasMaster false.
            registerMaster = nullptr;
            deregisterMaster = nullptr;
            hasMaster = nullptr;
            hasIpc = nullptr;
            getNumClients = nullptr;
            setNoteTunings = nullptr;
            setScaleName = nullptr;
            registerClient = nullptr;
            deregisterClient = nullptr;
            library.close();
            return;
        }
        table = getTuningTable();
    }

    platform::DynamicLibrary library;

    void (*registerMaster) (void*) = nullptr;
    void (*deregisterMaster)() = nullptr;
    bool (*hasMaster) (const void*) = nullptr;
    bool (*hasIpc)() = nullptr;
    int (*getNumClients)() = nullptr;
    void (*setNoteTunings) (const double*) = nullptr;
    void (*setScaleName) (const char*) = nullptr;
    void (*registerClient) (void*) = nullptr;
    void (*deregisterClient) (void*) = nullptr;

    const double* table = nullptr;   // the master's shared table; lives while the library is loaded
    ClientRecord masterProbe;        // never registered: only asks whether a master is present
    bool registeredMaster = false;
};

MtsEsp::MtsEsp (const std::string& libraryPath) : impl (std::make_unique<Impl> (libraryPath)) {}

// The body runs while impl still exists, so the library is still open for the call.
MtsEsp::~MtsEsp()
{
    // A role left behind by a live process would block every other master.
    if (impl->registeredMaster)
        deregisterMaster();
}

// Covers missing entries too, since Impl closes a library that lacks one.
bool MtsEsp::isLoaded() const { return impl->library.isOpen(); }

bool MtsEsp::canRegisterMaster() const
{
    return impl->hasMaster == nullptr || ! impl->hasMaster (&impl->masterProbe);
}

void MtsEsp::registerMaster()
{
    if (impl->registerMaster != nullptr)
        impl->registerMaster (nullptr);
    impl->registeredMaster = true;
}

void MtsEsp::deregisterMaster()
{
    if (impl->deregisterMaster != nullptr)
        impl->deregisterMaster();
    impl->registeredMaster = false;
}

bool MtsEsp::hasIpc() const { return impl->hasIpc != nullptr && impl->hasIpc(); }

int MtsEsp::getNumClients() const { return impl->getNumClients != nullptr ? impl->getNumClients() : 0; }

void MtsEsp::setNoteTunings (const std::array<double, 128>& frequencies)
{
    if (impl->setNoteTunings != nullptr)
        impl->setNoteTunings (frequencies.data());
}

void MtsEsp::setScaleName (const std::string& utf8Name)
{
    if (impl->setScaleName != nullptr)
        impl->setScaleName (utf8Name.c_str());
}

std::unique_ptr<MtsEspClient> MtsEsp::registerClient()
{
    auto* record = new ClientRecord();
    if (impl->registerClient != nullptr)
        impl->registerClient (record);
    return std::unique_ptr<MtsEspClient> (new MtsEspClient (impl.get(), record));
}

//==============================================================================
MtsEspClient::MtsEspClient (MtsEsp::Impl* o, void* r) : owner (o), record (r) {}

MtsEspClient::~MtsEspClient()
{
    // The library was given this address, so it has to let go of it before the memory is freed.
    if (owner->deregisterClient != nullptr)
        owner->deregisterClient (record);
    // The cast back is required: deleting through a void pointer is undefined.
    delete static_cast<ClientRecord*> (record);
}

bool MtsEspClient::hasMaster() const
{
    return owner->table != nullptr && owner->hasMaster != nullptr && owner->hasMaster (record);
}

double MtsEspClient::retuningInSemitones (int note) const
{
    // The range test guards the index, and hasMaster also proves that table is not null for the
    // read below.
    if (note < 0 || note > 127 || ! hasMaster())
        return 0.0;

    // 12 log2 (f / (440 * 2^((note - 69) / 12))), written so no power is needed.
    const double f = owner->table[note];
    if (! (f > 0.0) || ! std::isfinite (f))
        return 0.0;
    // Note 81 at 880 Hz gives 12 - 12 = 0, no retuning; note 69 at 880 Hz gives 12 - 0 = 12, an
    // octave up.
    return 12.0 * std::log2 (f / 440.0) - (note - 69);
}
