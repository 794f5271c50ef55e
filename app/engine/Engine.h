#pragma once

// The retuning engine: reads the MIDI inputs, retunes every note and writes the result to
// the program's own output port, either as plain notes on channel 1 for MTS-ESP (while
// this program publishes the tuning as master) or as MPE with a channel and a bend per note.
//
//     JuceMidiPorts ports;
//     MtsEsp mts;
//     Engine engine (settings, ports, mts);          // opens devices, registers, 30 Hz timer
//     engine.uiCallback = [&] (const juce::var& m) { view.handleEngineMessage (m); };
//     engine.handleUi (readyMessage);                 // answers "devices", "port", "mts", "state"
//     ...
//     engine.shutdown();                              // notes off, port closed, deregistered
//
// Threads: everything runs on the message thread except handleIncomingMidiMessage, which
// runs on the MIDI input threads, and noteOn/noteOff, which are safe from any thread.
// stateLock guards the tuning in force, the voices, the port and every send; uiQueueLock
// guards the queued note events; no code holds both. This header includes no GUI code.
//
// The messages themselves are built and read by UiProtocol; this class keeps what they do.
// One class, one owner of its state, its work in a file per job: Engine.cpp (life, timer,
// sending, the stored output mode), EngineDevices.cpp (port and inputs), EngineRouting.cpp
// (notes, tuning, output mode), EngineMessages.cpp (the view's messages, the settings they
// keep).
//
// @see MpeVoiceAllocator, MidiPorts, MtsEsp, UiProtocol

#include "MidiDeviceWatch.h"
#include "MidiPorts.h"
#include "MpeVoiceAllocator.h"

#include "Makams.h"
#include "MtsEsp.h"
#include "UiProtocol.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** True for a device the program owns: its name contains "Brisqualen" or "Varnoth Drem",
    letter case ignored. Own ports are the only output candidates and never inputs.
*/
bool isOwnPort (const juce::String& deviceName);

class Engine final : public juce::MidiInputCallback,
                     public juce::Timer
{
public:
    //==============================================================================
    /** Opens the output port and the inputs, registers as MTS-ESP master when it can,
        publishes Rast on C and starts the device watch and the 30 Hz timer. Message thread.
        The three references must outlive the engine.
    */
    Engine (juce::PropertiesFile& settings, MidiPorts& ports, MtsEsp& mtsEsp);

    /** Runs shutdown when it has not run yet. */
    ~Engine() override;

    //==============================================================================
    /** Receiver of engine-to-view messages; nothing is sent while it is empty. Set and
        cleared on the message thread only.
    */
    std::function<void (const juce::var&)> uiCallback;

    /** Installs the tap that sees the bytes of every message that reaches the port (the
        self-test's byte log). Taken under stateLock, so it never races a MIDI thread's send;
        the tap then runs on whichever thread sends, under stateLock.
    */
    void setRawOutTap (std::function<void (const std::vector<uint8_t>&)> tap);

    /** When true, "setTuning" messages from the view are logged and ignored. Message thread. */
    bool selfTestLock = false;

    /** Diagnostic log; empty outside the self-test. Called on the message thread only. */
    std::function<void (const juce::String&)> logSink;

    /** The view has sent "ready". */
    bool uiReady = false;

    //==============================================================================
    /** The view's entry point: one UiMessage, handled synchronously, answers included. */
    void handleUi (const juce::var& message);

    /** Sends "devices", "port" and "mts" to the view (when the window is shown). */
    void pushStatus();

    /** Tells the view of a settings-file problem: at once when it is ready, else right after
        the "state" that answers its "ready". Message thread.
    */
    void reportSettings (protocol::SettingsProblem problem, const juce::String& file);

    /** Plays one key: key & 127, velocity clamped to 1..127. Any thread. */
    void noteOn (int key, int velocity);

    /** Releases one key (key & 127). Any thread. */
    void noteOff (int key);

    /** Installs a tuning for later MPE note-ons and, as master, publishes it. The values must
        be finite; handleUi clamps them to +-6400 cents.
    */
    void setTuning (const KeyOffsets& offsets, const juce::String& name, int karar);

    /** "mts" and "mpe" stay, every other text becomes "auto"; stored under "outputMode";
        then the mode is re-evaluated.
    */
    void setOutputMode (const juce::String& mode);

    /** Releases everything held outside: device watch, inputs, sounding notes, the port and
        the master role. Runs once; later calls return at once.
    */
    void shutdown();

    /** The MTS-ESP client count while master, else 0. */
    int mtsClientCount() const;

    /** "master", "other-master" or "unavailable". Message thread. */
    const juce::String& mtsStatus() const { return mtsState; }

    /** True while an output port is open. Message thread. */
    bool isPortOpen() const { return output != nullptr; }

    /** The "devices", "port" and "mts" messages as they would be sent now. Message thread. */
    juce::var devicesMessage();
    juce::var portMessage() const;
    juce::var mtsMessage() const;

    /** Checks the device lists now, as the once-a-second watch does. */
    void pollDevices() { deviceWatch.poll(); }

    /** The tuning as last installed (message thread). */
    const KeyOffsets& tuning() const { return requestedOffsets; }
    const juce::String& tuningNameInForce() const { return tuningName; }
    int tuningKarar() const { return karar; }

    /** The user's choice "auto", "mts" or "mpe"; a stored text of no known mode reads "auto". */
    const juce::String& outputModeChoice() const { return outputMode; }

    /** True while MPE output is in force. Message thread. */
    bool isMpeActive() const { return mpeActive; }

    /** The identifiers of the open inputs, in opening order. Message thread. */
    juce::StringArray openInputIdentifiers() const;

    //==============================================================================
    /** MIDI input thread: notes are retuned, other channel messages move to channel 1,
        system messages pass unchanged; note events are queued for the view.
    */
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;

    /** 30 Hz, message thread: delivers queued note events, takes over the master role when
        it is free and re-evaluates the output mode when the client count changes.
    */
    void timerCallback() override;

private:
    std::function<void (const std::vector<uint8_t>&)> rawOutTap;

    juce::PropertiesFile& settings;
    std::vector<juce::var> settingsReports;   // until the view is ready
    MidiPorts& ports;
    MtsEsp& mtsEsp;

    std::mutex stateLock;
    KeyOffsets activeOffsets {};
    MpeVoiceAllocator mpe { 2.0, 1, 15 };

    // The open output port, null when none. Written on the message thread under stateLock;
    // the message thread may read it without the lock.
    std::unique_ptr<MidiOutputPort> output;

    bool mpeActive = true;

    // Keys sounding on channel 1 in MTS mode, so that shutdown can release them.
    std::array<bool, 128> heldPlain {};

    juce::String outputMode { "auto" };
    std::vector<std::unique_ptr<MidiInputPort>> inputs;
    juce::String selectedInput { "*" };
    MidiDeviceWatch deviceWatch;

    juce::String mtsState { "unavailable" };   // see mtsStatus
    int lastClientCount = -1;

    /** A note event for the view, built into a "note" message on the message thread. */
    struct NoteEvent
    {
        int key;
        int velocity;
        bool on;
    };

    std::mutex uiQueueLock;
    std::vector<NoteEvent> pendingUi;
    std::vector<NoteEvent> deliveredUi;   // spare storage the timer swaps in; message thread

    bool shutDown = false;
    KeyOffsets requestedOffsets {};
    juce::String tuningName { "Rast" };
    int karar = 0;

    MidiSend sendFn;

    //==============================================================================
    void openOutputPort();          // caller holds stateLock
    void openInputs();
    void closeUnwantedInputs (const juce::StringArray& wanted);
    void onDevicesChanged();
    void applyOutputMode();
    void sendModeSetup();           // caller holds stateLock
    void sendBytes (const std::vector<uint8_t>& bytes);   // caller holds stateLock
    void sendBytes (const uint8_t* bytes, int size);      // the same without building a vector
    void send3 (int status, int data1, int data2);        // one short message, caller holds stateLock
    void sendPlainNoteOffs();       // caller holds stateLock
    void send (const juce::var& message);
    void log (const juce::String& line);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engine)
};
