// The road of a note: what the engine sends for each note and MIDI message, the tuning
// it retunes them with, and the output mode that decides how.

#include "Engine.h"

#include <algorithm>

// In MPE mode the allocator picks a channel and bends it by activeOffsets; otherwise the key goes
// out unbent on channel 1 and heldPlain remembers that it still needs a note-off.
void Engine::noteOn (int key, int velocity)
{
    key &= 127;
    // A note-on with velocity 0 means note-off in MIDI, so 0 is raised to 1.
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

// Takes no lock itself, while noteOn and noteOff change heldPlain under stateLock, so the caller
// has to hold it.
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
    // A note-on with velocity 0 counts as a release: isNoteOn (false) refuses it and isNoteOff
    // (true) accepts it.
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

    // Must come before the channel is masked off below, which would turn a clock byte 0xF8 into
    // 0xF0.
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
    // Key pressure has to follow its note to the member channel: if key 60 sounds as note 61 on
    // zero-based channel 3, A0 3C 40 leaves as A3 3D 40. Pressure for a key without a voice is
    // dropped.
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

    // Input from any channel leaves on channel 1 (0xB5 becomes 0xB0), which in MPE mode is the
    // manager channel and speaks for the whole zone.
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
        // MPE notes already sounding keep their bend; the new offsets count from the next noteOn.
        activeOffsets = offsets;
    }

    if (mtsState == "master")
    {
        mtsEsp.setNoteTunings (mtsFrequencies (offsets));
        mtsEsp.setScaleName (name.toStdString());
    }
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

    // RPN 6 with 0 member channels switches the lower MPE zone off; selecting the null RPN
    // (127/127) then shields it from later data entry.
    send3 (0xB0, 0x65, 0x00);
    send3 (0xB0, 0x64, 0x06);
    send3 (0xB0, 0x06, 0x00);
    send3 (0xB0, 0x65, 0x7F);
    send3 (0xB0, 0x64, 0x7F);
}

void Engine::applyOutputMode()
{
    // In "auto", MTS is used only while this engine is master with at least one client; master
    // with 0 clients still means MPE.
    const bool wantMpe = outputMode == "mpe"
                      || (outputMode == "auto" && ! (mtsState == "master" && mtsEsp.getNumClients() > 0));

    std::lock_guard<std::mutex> lock (stateLock);
    if (wantMpe == mpeActive)
        return;

    // Sounding notes are ended before the zone changes under them. In plain mode no voice is
    // active, so this sends nothing.
    for (int key = 0; key < 128; ++key)
        mpe.releaseKey (key, sendFn);

    for (int j = 0; j < 16; ++j)
        send3 ((uint8_t) (0xB0 | j), 0x7B, 0x00);
    heldPlain.fill (false);   // the All Notes Off ended them

    // sendModeSetup reads mpeActive, so the flag is set first.
    mpeActive = wantMpe;
    sendModeSetup();
    log ("output mode: " + outputMode + " -> " + (mpeActive ? "mpe" : "mts"));
}
