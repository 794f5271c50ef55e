#pragma once

// The MTS-ESP services: one master publishes 128 note frequencies that any number of
// clients, in any process, read.
//
//     MtsEsp mts;                                   // loads the library from its usual place
//     if (mts.canRegisterMaster()) mts.registerMaster();
//     mts.setNoteTunings (mtsFrequencies (offsets));
//     auto client = mts.registerClient();           // a plug-in instance holds one for life
//     double semis = client->retuningInSemitones (64);
//
// A missing library, a file that is no library of this machine, or one that lacks any entry
// makes every call do nothing and answer false or 0; canRegisterMaster then answers true.
// No framework here.

#include "Makams.h"

#include <array>
#include <memory>
#include <string>

/** The MTS-ESP library file of this platform: on Windows "<common program files>\MTS-ESP\
    LIBMTS.dll"; on Linux "$CommonProgramFiles/MTS-ESP/libMTS.so" when that variable is set,
    else "/usr/local/lib/libMTS.so".
*/
std::string mtsEspLibraryPath();

/** True when the library file at the installation test's path (mtsEspLibraryPath on Linux)
    is a shared library for this machine whose headers fit the file. It is not loaded here;
    MtsEsp::isLoaded tells whether its entries resolve. Both are tested before registering
    as master.
*/
bool isMtsEspInstalled();

/** The largest offset in cents, either way, that is ever played or published. */
constexpr double offsetLimit = 6400.0;

/** offsetCents limited to +-offsetLimit; NaN gives 0, an infinity the limit of its sign. */
double clampOffset (double offsetCents);

/** clampOffset on every key. */
void clampOffsets (KeyOffsets& offsets);

/** The frequency published for a key with an offset in cents: 440 Hz at key 69. The offset
    is clamped first, so the result is always finite and above 0 Hz.
*/
double mtsFrequency (int key, double offsetCents);

/** The 128 frequencies published for a tuning, each offset clamped first. */
std::array<double, 128> mtsFrequencies (const KeyOffsets& offsets);

class MtsEspClient;

/** One loaded MTS-ESP library. The program and each plug-in instance talk to MTS-ESP only
    through this object; tests build it from the stand-in library's path. Master-side calls
    belong on the message thread. It must outlive every client it registered.
*/
class MtsEsp
{
public:
    /** Loads the library and resolves its entries; failures leave the calls inert. */
    explicit MtsEsp (const std::string& libraryPath = mtsEspLibraryPath());

    /** Deregisters the master this object registered, then frees its hold on the library
        (several objects in one process share the loaded file).
    */
    ~MtsEsp();

    MtsEsp (const MtsEsp&) = delete;
    MtsEsp& operator= (const MtsEsp&) = delete;

    /** True when the library file passed the check of platform::isLoadableLibraryFile, loaded,
        and every entry used here resolved. Otherwise nothing of it is kept and every call is
        inert; with isMtsEspInstalled this is what "installed" means.
    */
    bool isLoaded() const;

    //==============================================================================
    // Master side, message thread.
    bool canRegisterMaster() const;
    void registerMaster();
    void deregisterMaster();
    bool hasIpc() const;
    int getNumClients() const;
    void setNoteTunings (const std::array<double, 128>& frequencies);
    void setScaleName (const std::string& utf8Name);

    //==============================================================================
    /** A new client record, registered; it deregisters itself when destroyed. Never null:
        without a library it is inert (no master, no retuning).
    */
    std::unique_ptr<MtsEspClient> registerClient();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

/** One registered MTS-ESP client. hasMaster and retuningInSemitones are safe on the audio
    thread: they read the shared table and touch nothing but this record.
*/
class MtsEspClient
{
public:
    ~MtsEspClient();   // deregisters, then frees the record

    MtsEspClient (const MtsEspClient&) = delete;
    MtsEspClient& operator= (const MtsEspClient&) = delete;

    /** True only when the master's shared table exists and a master is present. No lock and
        no allocation; the library may check the master's process, one system call.
    */
    bool hasMaster() const;

    /** The master's retuning of a note 0..127 in semitones from 12-TET; 0 without a master. */
    double retuningInSemitones (int note) const;

private:
    friend class MtsEsp;
    MtsEspClient (MtsEsp::Impl* owner, void* record);

    MtsEsp::Impl* owner = nullptr;
    void* record = nullptr;
};
