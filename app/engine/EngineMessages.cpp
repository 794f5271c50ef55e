// The engine's side of the view's messages: what it reports, what it does with each
// message, and the settings the view's choices are kept in.

#include "Engine.h"

#include "SafeJson.h"
#include "UiProtocol.h"

#include <utility>

// Leaves out the same own ports that openInputs refuses. The selection is passed on as stored,
// even when its device is not in the list.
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
    // A report made after "ready" but without a callback is queued too, and waits for the next
    // "ready".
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
                // Empty text becomes a void value without being parsed, so the view gets a "state"
                // answer on its first run as well.
                send (protocol::makeState (text.isEmpty() ? juce::var() : parseJsonBounded (text)));
                // The exchange empties the member before the loop starts, so a later "ready" does
                // not repeat these reports and sending cannot disturb the list being walked.
                for (const auto& report : std::exchange (settingsReports, {}))
                    send (report);
            }
            break;
        }

        case ToEngine::setTuning:
        {
            const auto t = protocol::readSetTuning (message);
            // A message that readSetTuning rejects ends here: the tuning in force stays and
            // nothing is logged.
            if (! t)
                break;

            // Checking logSink first avoids building the text when nobody receives it.
            if (logSink)
                log ("ui: setTuning '" + t->name + "' karar=" + juce::String (t->karar)
                     + " key64=" + juce::String (t->offsets[64], 3)
                     + (selfTestLock ? " (ignored: self-test lock)" : ""));

            if (! selfTestLock)
                setTuning (t->offsets, t->name, t->karar);
            break;
        }

        case ToEngine::selectInput:
            // The choice has to be stored in selectedInput before openInputs, which reads it to
            // decide what to close and open. The "devices" answer then carries the new selection.
            selectedInput = protocol::readSelectInput (message);
            settings.setValue ("input", selectedInput);
            openInputs();
            if (uiCallback)
                send (devicesMessage());
            break;

        case ToEngine::setOutputMode:
            setOutputMode (protocol::readSetOutputMode (message));
            // Sent after the change, so the view learns the mode really in force: a request for
            // "MPE" is answered with "auto".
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
            // Kept as JSON text under the key that "ready" reads back and trayUsesTurkish looks
            // into for the language.
            settings.setValue ("uiState", jsonLine (protocol::readSaveState (message)));
            break;

        // Listed by name instead of a default, so compilers that check enum switches can point out
        // a message type added later.
        case ToEngine::unknown:
            break;
    }
}
