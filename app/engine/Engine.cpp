/*
 * Holds the engine from construction to shutdown, with the timer and the sending in between.
 * Construction loads the stored mode, opens the output port, seeks the MTS-ESP master role,
 * installs the first tuning and only then opens the inputs. The 30 Hz timer carries note events
 * queued by other threads to the view and follows changes of master role and client count. Port
 * output ends in sendBytes, whose callers hold stateLock; shutdown undoes the setup in an order
 * that lets the last note-offs still reach the port.
 */
#include "Engine.h"

#include "UiProtocol.h"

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
    // The voice allocator sends through this function, so calls that pass it on need stateLock
    // held, as for sendBytes.
    sendFn = [this] (const uint8_t* bytes, int size) { sendBytes (bytes, size); };
    pendingUi.reserve (256);
    deliveredUi.reserve (256);

    // Offsets have to be in place before openInputs, because MIDI threads may deliver notes from
    // then on.
    makeKeyOffsets (activeOffsets, builtInMakams()[0].cents, 0);
    requestedOffsets = activeOffsets;

    {
        std::lock_guard<std::mutex> lock (stateLock);
        // A stored text this version does not know ("MPE", a newer mode) is the default, as
        // the view shows it: "auto", not plain notes that nothing retunes.
        const auto stored = settings.getValue ("outputMode", "auto");
        outputMode = isChoice (stored) ? stored : juce::String ("auto");
        // "auto" starts as MPE; the first timer tick re-evaluates it once the client count is
        // known.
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
    // Without a port the bytes are dropped and the tap is not called, so the tap sees only what
    // was handed to a port.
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


void Engine::setOutputMode (const juce::String& mode)
{
    outputMode = isChoice (mode) ? mode : juce::String ("auto");
    settings.setValue ("outputMode", outputMode);
    applyOutputMode();
}

//==============================================================================
void Engine::timerCallback()
{
    // The batch is local while the view handles it, so a nested tick cannot disturb it.
    std::vector<NoteEvent> batch;
    // Two swaps: batch first takes the empty spare storage, then trades it for the queued events.
    // The lock is held just for the second swap, and pendingUi goes on with the spare's capacity.
    batch.swap (deliveredUi);
    {
        std::lock_guard<std::mutex> lock (uiQueueLock);
        batch.swap (pendingUi);
    }

    for (const auto& e : batch)
    {
        // Handling a note may clear uiCallback; the rest of the batch is then dropped.
        if (! uiCallback)
            break;
        send (protocol::makeNote (e.key, e.velocity, e.on));
    }
    batch.clear();
    // deliveredUi gave its storage away above and normally has capacity 0 here. If a nested tick
    // has already put storage back, the larger one is kept.
    if (batch.capacity() > deliveredUi.capacity())
        batch.swap (deliveredUi);   // keep the storage for the next swap

    if (mtsState == "other-master" && mtsEsp.canRegisterMaster())
    {
        mtsEsp.registerMaster();
        // The state changes before setTuning, which publishes only as master. The last tuning
        // asked for is installed again because it could not be published until now.
        mtsState = "master";
        setTuning (requestedOffsets, tuningName, karar);
        lastClientCount = -1;
    }

    const int count = mtsClientCount();
    // lastClientCount is -1 at the start and after a takeover, so the next comparison differs even
    // with 0 clients and the view gets fresh messages.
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
    // Set before the teardown, so openOutputPort and openInputs refuse to open anything from here
    // on.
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
        // Keys are released in the allocator and on channel 1 whichever mode is in force. The port
        // is reset last, since sendBytes drops everything without one.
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

