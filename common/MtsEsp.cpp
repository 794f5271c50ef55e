// Placeholder: inert services until the library loader lands.
#include "MtsEsp.h"

#include <cmath>

struct MtsEsp::Impl {};

std::string mtsEspLibraryPath() { return {}; }
bool isMtsEspInstalled() { return false; }

double mtsFrequency (int key, double offsetCents)
{
    return 440.0 * std::pow (2.0, (offsetCents / 100.0 + key - 69) / 12.0);
}

std::array<double, 128> mtsFrequencies (const KeyOffsets& offsets)
{
    std::array<double, 128> f {};
    for (int i = 0; i < 128; ++i)
        f[(size_t) i] = mtsFrequency (i, offsets[(size_t) i]);
    return f;
}

MtsEsp::MtsEsp (const std::string&) : impl (std::make_unique<Impl>()) {}
MtsEsp::~MtsEsp() = default;
bool MtsEsp::isLoaded() const { return false; }
bool MtsEsp::canRegisterMaster() const { return true; }
void MtsEsp::registerMaster() {}
void MtsEsp::deregisterMaster() {}
bool MtsEsp::hasIpc() const { return false; }
int MtsEsp::getNumClients() const { return 0; }
void MtsEsp::setNoteTunings (const std::array<double, 128>&) {}
void MtsEsp::setScaleName (const std::string&) {}
std::unique_ptr<MtsEspClient> MtsEsp::registerClient()
{
    return std::unique_ptr<MtsEspClient> (new MtsEspClient (impl.get(), nullptr));
}

MtsEspClient::MtsEspClient (MtsEsp::Impl* o, void* r) : owner (o), record (r) {}
MtsEspClient::~MtsEspClient() = default;
bool MtsEspClient::hasMaster() const { return false; }
double MtsEspClient::retuningInSemitones (int) const { return 0.0; }
