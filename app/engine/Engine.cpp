#include "Engine.h"

#include "SafeJson.h"
#include "UiProtocol.h"

#include <algorithm>
#include <utility>

namespace
{
bool isChoice (const juce::String& mode) { return mode == "mts" || mode == "mpe"; }
} // namespace

bool isOwnPort (const juce::String& deviceName)
{
    return deviceName.containsIgnoreCase ("Brisqualen") || deviceName.containsIgnoreCase ("Varnoth Drem");
}

//==============================================================================
Engine::Engine (juce::PropertiesFile& s, MidiPorts& p, MtsEsp& m)
    : settings (s), ports (p), mtsEsp (m), deviceWatch (p, [this] { onDevicesChanged(); })
{
    sendFn = [this] (const uint8_t* bytes, int size) { sendBytes (bytes, size); };
    pendingUi.reserve (256);
    deliveredUi.reserve (256);

    makeKeyOffsets (activeOffsets, builtInMakams()[0].cents, 0);
    requestedOffsets = activeOffsets;

    {
        std::lock_guard<std::mutex> lock (stateLock);
        // A stored text this version does not know ("MPE", a newer mode) is the default, as
        // the view shows it: "auto", not plain notes that nothing retunes.
        const auto stored = settings.getValue ("outputMode", "auto");
        outputMode = isChoice (stored) ? stored : juce::String ("auto");
        mpeActive = outputMode == "mpe" || outputMode == "auto";
        openOutputPort();
    }

    // A file at the library's place that is no MTS-ESP library of this machine is none.
    if (! isMtsEspInstalled() || ! mtsEsp.isLoaded())
        mtsState = "unavailable";
    else if (mtsEsp.canRegisterMaster())
    {
        mtsEsp.registerMaster();
        mtsState = "master";
    }
    else
        mtsState = "other-master";

    setTuning (activeOffsets, "Rast", 0);

    selectedInput = settings.getValue ("input", "*");
    openInputs();

    deviceWatch.start();
    startTimerHz (30);
}

Engine::~Engine()
{
    shutdown();
}

void Engine::setRawOutTap (std::function<void (const std::vector<uint8_t>&)> tap)
{
    std::lock_guard<std::mutex> lock (stateLock);
    rawOutTap = std::move (tap);
}

//==============================================================================
void Engine::log (const juce::String& line)
{
    if (logSink)
        logSink (line);
}

void Engine::send (const juce::var& message)
{
    if (uiCallback)
        uiCallback (message);
}

void Engine::sendBytes (const std::vector<uint8_t>& bytes)
{
    sendBytes (bytes.data(), (int) bytes.size());
}

void Engine::sendBytes (const uint8_t* bytes, int size)
{
    if (output == nullptr || size <= 0)
        return;
    output->send (bytes, size);
    if (rawOutTap)
        rawOutTap (std::vector<uint8_t> (bytes, bytes + size));
}

void Engine::send3 (int status, int data1, int data2)
{
    const uint8_t m[3] { (uint8_t) status, (uint8_t) data1, (uint8_t) data2 };
    sendBytes (m, 3);
}

//==============================================================================
void Engine::openOutputPort()
{
    if (shutDown)
        return;

    const auto list = ports.outputs();

    if (output != nullptr)
    {
        const auto id = output->getDeviceInfo().identifier;
        if (std::any_of (list.begin(), list.end(), [&] (auto& d) { return d.identifier == id; }))
            return;
        output.reset();
    }

    for (const auto& d : list)
    {
        if (! isOwnPort (d.name))
            continue;
        if (auto port = ports.openOutput (d.identifier))
        {
            output = std::move (port);
            log ("output port: " + d.name);
            sendModeSetup();
            return;
        }
    }
}

void Engine::openInputs()
{
    if (shutDown)
        return;

    juce::StringArray wanted;
    for (const auto& d : ports.inputs())
        if (! isOwnPort (d.name) && (selectedInput == "*" || selectedInput == d.identifier))
            wanted.addIfNotAlreadyThere (d.identifier);

    closeUnwantedInputs (wanted);

    for (const auto& id : wanted)
    {
        const bool open = std::any_of (inputs.begin(), inputs.end(),
                                       [&] (auto& in) { return in->getDeviceInfo().identifier == id; });
        if (open)
            continue;

        if (auto in = ports.openInput (id, *this))
        {
            in->start();
            inputs.push_back (std::move (in));
        }
        else
        {
            log ("could not open input " + id);
        }
    }
}

void Engine::closeUnwantedInputs (const juce::StringArray& wanted)
{
    inputs.erase (std::remove_if (inputs.begin(), inputs.end(),
                                  [&] (auto& in) { return ! wanted.contains (in->getDeviceInfo().identifier); }),
                  inputs.end());
}

juce::StringArray Engine::openInputIdentifiers() const
{
    juce::StringArray ids;
    for (const auto& in : inputs)
        ids.add (in->getDeviceInfo().identifier);
    return ids;
}

void Engine::onDevicesChanged()
{
    {
        std::lock_guard<std::mutex> lock (stateLock);
        openOutputPort();
    }
    openInputs();
    if (uiCallback)
    {
        send (devicesMessage());
        send (portMessage());
    }
}

//==============================================================================
void Engine::noteOn (int key, int velocity)
{
    key &= 127;
    velocity = std::clamp (velocity, 1, 127);

    std::lock_guard<std::mutex> lock (stateLock);
    if (mpeActive)
    {
        mpe.noteOn (key, velocity, activeOffsets, sendFn);
    }
    else
    {
        heldPlain[(size_t) key] = true;
        send3 (0x90, (uint8_t) key, (uint8_t) velocity);
    }
}

void Engine::noteOff (int key)
{
    key &= 127;

    std::lock_guard<std::mutex> lock (stateLock);
    if (mpeActive)
    {
        mpe.releaseKey (key, sendFn);
    }
    else
    {
        heldPlain[(size_t) key] = false;
        send3 (0x80, (uint8_t) key, 0);
    }
}

void Engine::sendPlainNoteOffs()
{
    for (int key = 0; key < 128; ++key)
    {
        if (heldPlain[(size_t) key])
        {
            heldPlain[(size_t) key] = false;
            send3 (0x80, (uint8_t) key, 0);
        }
    }
}

void Engine::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m)
{
    const bool on = m.isNoteOn (false);
    if (on || m.isNoteOff (true))
    {
        const int key = m.getNoteNumber();
        const int velocity = on ? (int) m.getVelocity() : 0;
        if (on)
            noteOn (key, velocity);
        else
            noteOff (key);

        std::lock_guard<std::mutex> lock (uiQueueLock);
        pendingUi.push_back ({ key, velocity, on });
        return;
    }

    const int size = m.getRawDataSize();
    if (size <= 0)
        return;
    const auto* raw = m.getRawData();
    const uint8_t status = raw[0];

    if (status >= 0xF0)
    {
        // System messages, SysEx included, pass unchanged.
        std::vector<uint8_t> bytes (raw, raw + size);
        std::lock_guard<std::mutex> lock (stateLock);
        sendBytes (bytes);
        return;
    }

    uint8_t bytes[3] {};
    std::copy (raw, raw + std::min (size, 3), bytes);
    const int length = std::min (size, 3);

    std::lock_guard<std::mutex> lock (stateLock);
    if (status >= 0xA0 && status <= 0xAF && mpeActive)
    {
        for (int c = mpe.firstChannel; c <= mpe.lastChannel; ++c)
        {
            const auto& v = mpe.voiceSlots[(size_t) c];
            if (v.active && v.inputKey == bytes[1])
            {
                send3 (0xA0 | c, v.outputNote, bytes[2]);
                return;
            }
        }
        return;
    }

    if (status >= 0x80)
        bytes[0] = (uint8_t) (status & 0xF0);
    sendBytes (bytes, length);
}

//==============================================================================
void Engine::setTuning (const KeyOffsets& offsetsIn, const juce::String& name, int k)
{
    // Whoever calls, nothing beyond the shared limit is played or published.
    auto offsets = offsetsIn;
    clampOffsets (offsets);
    requestedOffsets = offsets;
    tuningName = name;
    karar = k;

    {
        std::lock_guard<std::mutex> lock (stateLock);
        activeOffsets = offsets;
    }

    if (mtsState == "master")
    {
        mtsEsp.setNoteTunings (mtsFrequencies (offsets));
        mtsEsp.setScaleName (name.toStdString());
    }
}

void Engine::setOutputMode (const juce::String& mode)
{
    outputMode = isChoice (mode) ? mode : juce::String ("auto");
    settings.setValue ("outputMode", outputMode);
    applyOutputMode();
}

int Engine::mtsClientCount() const
{
    return mtsState == "master" ? mtsEsp.getNumClients() : 0;
}

void Engine::sendModeSetup()
{
    if (mpeActive)
    {
        mpe.sendZoneSetup (sendFn);
        return;
    }

    send3 (0xB0, 0x65, 0x00);
    send3 (0xB0, 0x64, 0x06);
    send3 (0xB0, 0x06, 0x00);
    send3 (0xB0, 0x65, 0x7F);
    send3 (0xB0, 0x64, 0x7F);
}

void Engine::applyOutputMode()
{
    const bool wantMpe = outputMode == "mpe"
                      || (outputMode == "auto" && ! (mtsState == "master" && mtsEsp.getNumClients() > 0));

    std::lock_guard<std::mutex> lock (stateLock);
    if (wantMpe == mpeActive)
        return;

    for (int key = 0; key < 128; ++key)
        mpe.releaseKey (key, sendFn);

    for (int j = 0; j < 16; ++j)
        send3 ((uint8_t) (0xB0 | j), 0x7B, 0x00);
    heldPlain.fill (false);   // the All Notes Off ended them

    mpeActive = wantMpe;
    sendModeSetup();
    log ("output mode: " + outputMode + " -> " + (mpeActive ? "mpe" : "mts"));
}

//==============================================================================
void Engine::timerCallback()
{
    // The batch is local while the view handles it, so a nested tick cannot disturb it.
    std::vector<NoteEvent> batch;
    batch.swap (deliveredUi);
    {
        std::lock_guard<std::mutex> lock (uiQueueLock);
        batch.swap (pendingUi);
    }

    for (const auto& e : batch)
    {
        if (! uiCallback)
            break;
        send (protocol::makeNote (e.key, e.velocity, e.on));
    }
    batch.clear();
    if (batch.capacity() > deliveredUi.capacity())
        batch.swap (deliveredUi);   // keep the storage for the next swap

    if (mtsState == "other-master" && mtsEsp.canRegisterMaster())
    {
        mtsEsp.registerMaster();
        mtsState = "master";
        setTuning (requestedOffsets, tuningName, karar);
        lastClientCount = -1;
    }

    const int count = mtsClientCount();
    if (count != lastClientCount)
    {
        lastClientCount = count;
        applyOutputMode();
        if (uiCallback)
        {
            send (mtsMessage());
            send (portMessage());
        }
    }
}

void Engine::shutdown()
{
    if (shutDown)
        return;
    shutDown = true;
    stopTimer();

    log ("shutdown: stop device watch");
    deviceWatch.stop();

    log ("shutdown: close inputs");
    for (auto& in : inputs)
        in->stop();
    inputs.clear();

    log ("shutdown: notes off, close output port");
    {
        std::lock_guard<std::mutex> lock (stateLock);
        for (int key = 0; key < 128; ++key)
            mpe.releaseKey (key, sendFn);
        sendPlainNoteOffs();
        output.reset();
    }

    log ("shutdown: deregister MTS");
    if (mtsState == "master")
        mtsEsp.deregisterMaster();
    mtsState = "unavailable";

    log ("shutdown: engine done");
}

//==============================================================================
juce::var Engine::devicesMessage()
{
    std::vector<protocol::InputDevice> list;
    for (const auto& d : ports.inputs())
        if (! isOwnPort (d.name))
            list.push_back ({ d.identifier, d.name });

    return protocol::makeDevices (list, selectedInput);
}

juce::var Engine::portMessage() const
{
    const bool open = output != nullptr;
    return protocol::makePort (open, open ? output->getDeviceInfo().name : juce::String(), outputMode, mpeActive);
}

juce::var Engine::mtsMessage() const
{
    return protocol::makeMts (mtsState, mtsClientCount());
}

void Engine::pushStatus()
{
    if (! uiCallback)
        return;
    send (devicesMessage());
    send (portMessage());
    send (mtsMessage());
}

void Engine::reportSettings (protocol::SettingsProblem problem, const juce::String& file)
{
    const auto report = protocol::makeSettings (problem, file);
    if (uiReady && uiCallback)
        send (report);
    else
        settingsReports.push_back (report);
}

//==============================================================================
void Engine::handleUi (const juce::var& message)
{
    using protocol::ToEngine;

    switch (protocol::typeToEngine (message))
    {
        case ToEngine::ready:
        {
            uiReady = true;
            log ("ui: ready");
            if (uiCallback)
            {
                send (devicesMessage());
                send (portMessage());
                send (mtsMessage());
            }
            const auto text = settings.getValue ("uiState", {});
            if (uiCallback)
            {
                send (protocol::makeState (text.isEmpty() ? juce::var() : parseJsonBounded (text)));
                for (const auto& report : std::exchange (settingsReports, {}))
                    send (report);
            }
            break;
        }

        case ToEngine::setTuning:
        {
            const auto t = protocol::readSetTuning (message);
            if (! t)
                break;

            if (logSink)
                log ("ui: setTuning '" + t->name + "' karar=" + juce::String (t->karar)
                     + " key64=" + juce::String (t->offsets[64], 3)
                     + (selfTestLock ? " (ignored: self-test lock)" : ""));

            if (! selfTestLock)
                setTuning (t->offsets, t->name, t->karar);
            break;
        }

        case ToEngine::selectInput:
            selectedInput = protocol::readSelectInput (message);
            settings.setValue ("input", selectedInput);
            openInputs();
            if (uiCallback)
                send (devicesMessage());
            break;

        case ToEngine::setOutputMode:
            setOutputMode (protocol::readSetOutputMode (message));
            if (uiCallback)
                send (portMessage());
            break;

        case ToEngine::noteOn:
        {
            const auto press = protocol::readNoteOn (message);
            noteOn (press.key, press.velocity);
            break;
        }

        case ToEngine::noteOff:
            noteOff (protocol::readNoteOff (message));
            break;

        case ToEngine::saveState:
            settings.setValue ("uiState", jsonLine (protocol::readSaveState (message)));
            break;

        case ToEngine::unknown:
            break;
    }
}
