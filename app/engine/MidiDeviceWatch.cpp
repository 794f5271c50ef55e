/*
 * Compares the current device lists with the last ones seen and reports a difference once.
 */
#include "MidiDeviceWatch.h"

MidiDeviceWatch::MidiDeviceWatch (MidiPorts& p, std::function<void()> cb)
    : ports (p), onChange (std::move (cb)), lastInputs (p.inputs()), lastOutputs (p.outputs())
{
}

MidiDeviceWatch::~MidiDeviceWatch() { stop(); }

void MidiDeviceWatch::start (int intervalMs)
{
    running = true;
    startTimer (intervalMs);
}

void MidiDeviceWatch::stop()
{
    running = false;
    stopTimer();
}

void MidiDeviceWatch::poll()
{
    // A poll made by hand before start or after stop does nothing.
    if (! running)
        return;

    auto ins = ports.inputs();
    auto outs = ports.outputs();
    if (ins == lastInputs && outs == lastOutputs)
        return;

    // Stored before the callback, so a poll made from inside onChange sees no difference.
    lastInputs = std::move (ins);
    lastOutputs = std::move (outs);
    if (onChange)
        onChange();
}
