// The engine's devices: the output port it searches for, the inputs it reads, and what
// it does when the device lists change.

#include "Engine.h"

#include <algorithm>
#include <utility>

// Keeps the current port while its identifier is still listed; otherwise closes it and takes the
// first own port that opens. This makes repeated calls harmless: an unchanged device list neither
// reopens the port nor repeats the mode setup.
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
        // A null result moves the search on to the next own port; when none opens, output stays
        // null.
        if (auto port = ports.openOutput (d.identifier))
        {
            output = std::move (port);
            log ("output port: " + d.name);
            // The setup goes through output, so it must follow the assignment above.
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
    // "*" wants every input that is not the program's own; otherwise only the chosen identifier
    // counts, and wanted stays empty while that device is absent.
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
            // A failure is not remembered, so the next openInputs call tries this input again.
            log ("could not open input " + id);
        }
    }
}

void Engine::closeUnwantedInputs (const juce::StringArray& wanted)
{
    // remove_if gathers the wanted ports at the front in their opening order, and erase destroys
    // the others.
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
        // The lock covers the port search only; the list of inputs belongs to the message thread.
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
