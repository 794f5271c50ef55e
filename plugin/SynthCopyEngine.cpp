/*
 * Plays one synth as several copies so that each note can carry its own pitch: a note-on picks a
 * copy, sends it the nearest key and makes up the difference with the pitch wheel, and the copies'
 * outputs are summed. With per-voice mode off, copy 0 gets the MIDI unchanged. Sets of copies are
 * owned under the lock; process() takes a new one through pendingSet without locking and reports
 * it in inUseSet, after which collectRetiredSets() may free the older ones. prepare(), release()
 * and clear() write currentSet directly, so they must not overlap process().
 */
#include "SynthCopyEngine.h"

#include "MtsEsp.h"

#include <algorithm>
#include <cmath>

namespace
{
// Reserved ahead for each copy, so that adding events while rendering does not normally allocate.
constexpr int midiBufferBytes = 8192;

// A voice's bend plus the player's wheel can leave the 14-bit range, for instance 4000 + 16383.
int clampWheel (int v) { return juce::jlimit (0, 16383, v); }
}

//==============================================================================
CopySet::CopySet (std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances)
    : copies (std::move (instances))
{
    // Copies beyond the limit are destroyed here. Copies, MIDI buffers and voice slots share one
    // index from here on.
    if ((int) copies.size() > maxCopies)
        copies.resize ((size_t) maxCopies);

    numCopies = (int) copies.size();
    midiBuffers.resize (copies.size());

    for (auto& b : midiBuffers)
        b.ensureSize (midiBufferBytes);
}

//==============================================================================
SynthCopyEngine::SynthCopyEngine()
{
    for (auto& c : noteCents)
        c.store (0.0);
}

SynthCopyEngine::~SynthCopyEngine() { clear(); }

void SynthCopyEngine::clear()
{
    const juce::ScopedLock sl (lock);
    // The pointers are dropped before the sets they point into are freed.
    pendingSet.store (nullptr);
    inUseSet.store (nullptr);
    currentSet = nullptr;
    sets.clear();
}

void SynthCopyEngine::prepare (double newSampleRate, int newBlockSize)
{
    const juce::ScopedLock sl (lock);
    // Kept even when there is no set yet: installCopies prepares later ones with these values.
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    prepared = true;
    // Older sets go first, so only the one that will play is prepared.
    keepOnlyNewestAndPublish();

    if (! sets.empty())
        prepareSet (*sets.back());
}

void SynthCopyEngine::release()
{
    const juce::ScopedLock sl (lock);
    prepared = false;
    keepOnlyNewestAndPublish();

    if (! sets.empty())
        for (auto& c : sets.back()->copies)
            c->releaseResources();
}

void SynthCopyEngine::keepOnlyNewestAndPublish()
{
    // Sets are in order of installation, the newest at the back.
    if (sets.size() > 1)
        sets.erase (sets.begin(), sets.end() - 1);

    auto* newest = sets.empty() ? nullptr : sets.back().get();
    currentSet = newest;
    inUseSet.store (newest);
    // The newest set is already current. A pending pointer left here could name a set just erased.
    pendingSet.store (nullptr);
}

void SynthCopyEngine::installCopies (std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances)
{
    instances.erase (std::remove (instances.begin(), instances.end(), nullptr), instances.end());

    // Nothing usable to install leaves the playing set alone.
    if (instances.empty())
        return;

    auto set = std::make_unique<CopySet> (std::move (instances));

    const juce::ScopedLock sl (lock);

    if (prepared)
    {
        // Prepared before it is published below, so process() does not pick up a set still being
        // prepared.
        prepareSet (*set);
    }
    else
    {
        // Not prepared yet, so this is what the copies report now; prepareSet works it out again.
        set->maxLatency = 0;
        for (auto& c : set->copies)
            set->maxLatency = std::max (set->maxLatency, c->getLatencySamples());
    }

    auto* raw = set.get();
    sets.push_back (std::move (set));
    // Published last, once sets owns it. If an earlier pending set was never taken, it is
    // overwritten here and stays in sets until it is collected.
    pendingSet.store (raw);
}

void SynthCopyEngine::collectRetiredSets()
{
    const juce::ScopedLock sl (lock);

    // Until process() has moved to the newest set it may still be rendering an older one. With
    // sets A, B and C, nothing is freed while A is in use; once C is, A and B go.
    if (sets.size() >= 2 && inUseSet.load() == sets.back().get())
        sets.erase (sets.begin(), sets.end() - 1);
}

CopySet* SynthCopyEngine::newestSet() const
{
    // The lock covers the lookup only: the pointer is good until the set is erased.
    const juce::ScopedLock sl (lock);
    return sets.empty() ? nullptr : sets.back().get();
}

int SynthCopyEngine::numSets() const
{
    const juce::ScopedLock sl (lock);
    return (int) sets.size();
}

double SynthCopyEngine::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}

int SynthCopyEngine::getBlockSize() const
{
    const juce::ScopedLock sl (lock);
    return blockSize;
}

void SynthCopyEngine::setTuningTable (const KeyOffsets& table)
{
    // Each entry is stored by itself, so a note starting meanwhile may see old and new entries
    // side by side. Sounding notes keep their bend, as the table is read at note-on only.
    for (size_t i = 0; i < noteCents.size(); ++i)
        noteCents[i].store (table[i]);
}

void SynthCopyEngine::prepareSet (CopySet& s)
{
    s.maxLatency = 0;
    int ch = 2;

    for (auto& c : s.copies)
    {
        c->setNonRealtime (false);
        c->prepareToPlay (sampleRate, blockSize);
        // Input and output share the same channels in processBlock, so the scratch must fit the
        // larger count of the widest copy, and at least stereo: 2 in and 6 out needs 6.
        ch = std::max ({ ch, c->getTotalNumInputChannels(), c->getTotalNumOutputChannels() });
        s.maxLatency = std::max (s.maxLatency, c->getLatencySamples());
    }

    if (ch != s.scratch.getNumChannels() || blockSize != s.scratch.getNumSamples())
        s.scratch.setSize (ch, std::max (0, blockSize));
}

//==============================================================================
void SynthCopyEngine::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Read once, so a switch during the block waits for the next one.
    const bool perVoice = perVoiceMode.load();

    if (auto* p = pendingSet.exchange (nullptr))
    {
        currentSet = p;
        // From here on the previous set may be freed by another thread, so it must not be touched
        // again.
        inUseSet.store (p);
        p->routedPerVoice = perVoice; // nothing sounds in it yet
    }

    // The copies are added into the buffer, so whatever the host left in it has to go first.
    buffer.clear();

    auto* s = currentSet;

    if (s == nullptr)
    {
        midi.clear();
        return;
    }

    // The copies were prepared for the scratch's length; a host that sends more (the VST3
    // rule forbids it, some hosts do it) gets its block in pieces of at most that length.
    const int total = buffer.getNumSamples();
    const int piece = s->scratch.getNumSamples();
    auto event = midi.cbegin();
    const auto end = midi.cend();
    int start = 0;
    bool last = false;

    do
    {
        // With a scratch of 512 and a block of 1200 the pieces are 512, 512 and 176. An empty
        // block, or an empty scratch, still makes one pass of length 0, so its events reach the
        // copies.
        const int length = piece > 0 ? std::min (piece, total - start) : 0;
        last = piece <= 0 || start + length >= total;

        for (auto& b : s->midiBuffers)
            b.clear();

        // Sits after the clearing, which would wipe these events, and before the routing, so that
        // old notes end ahead of new ones at position 0.
        if (start == 0 && s->routedPerVoice != perVoice)
        {
            endSoundingNotes (*s);
            s->routedPerVoice = perVoice;
        }

        // Events at or past the block's end go with its last piece, as they would unsplit.
        for (; event != end && (last || (*event).samplePosition < start + length); ++event)
        {
            const auto meta = *event;
            // Positions become relative to the piece: 600 is 88 in the second piece of 512.
            routeEvent (*s, meta, meta.samplePosition - start, perVoice);
        }

        renderCopies (*s, buffer, start, length);
        start += length;
    }
    while (! last);

    midi.clear();
}

void SynthCopyEngine::routeEvent (CopySet& s, const juce::MidiMessageMetadata& meta, int pos, bool perVoice)
{
    // Pass-through keeps the channel. In per-voice mode, messages longer than 3 bytes go to every
    // copy as they are.
    if (! perVoice)
        s.midiBuffers[0].addEvent (meta.data, meta.numBytes, pos);
    else if (meta.numBytes <= 3)
        routeShortMessage (s, meta.getMessage(), pos);
    else
        for (auto& b : s.midiBuffers)
            b.addEvent (meta.data, meta.numBytes, pos);
}

void SynthCopyEngine::renderCopies (CopySet& s, juce::AudioBuffer<float>& buffer, int start, int length)
{
    auto* const* scratchChannels = s.scratch.getArrayOfWritePointers();
    const int hostChannels = buffer.getNumChannels();

    for (int i = 0; i < s.numCopies; ++i)
    {
        auto& copy = *s.copies[(size_t) i];
        const int o = copy.getTotalNumOutputChannels();
        // The scratch holds the widest copy's channels once prepared; never refer past it.
        const int c = std::min (std::max (copy.getTotalNumInputChannels(), o), s.scratch.getNumChannels());

        // Refers to the scratch without allocating. All copies take turns in the same memory, so
        // it is cleared for each and mixed out before the next.
        juce::AudioBuffer<float> view (scratchChannels, c, std::max (0, length));
        view.clear();
        copy.processBlock (view, s.midiBuffers[(size_t) i]);

        const int heard = std::min (std::min (2, o), c);

        // Only a copy's first two outputs are heard, the last one filling any further host
        // channels: a mono copy goes to both sides of a stereo host.
        if (hostChannels > 0 && heard > 0)
            for (int j = 0; j < hostChannels; ++j)
                buffer.addFrom (j, start, view, std::min (j, heard - 1), 0, length);
    }
}

void SynthCopyEngine::endSoundingNotes (CopySet& s)
{
    // Still the old mode here; process() updates it after this call.
    if (s.routedPerVoice)
    {
        // Pass-through from now on reaches copy 0 alone: every voice ends here, each copy's
        // pedal goes up and its wheel loses the voice's bend.
        for (int i = 0; i < s.numCopies; ++i)
        {
            auto& slot = s.slots[(size_t) i];
            auto& out = s.midiBuffers[(size_t) i];

            // A slot that is only sustained has had its note-off already.
            if (slot.held)
                out.addEvent (juce::MidiMessage::noteOff (1, slot.key, (juce::uint8) 0), 0);

            if (s.sustainPedal)
                out.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);

            slot.bendOffset = 0;
            out.addEvent (juce::MidiMessage::pitchWheel (1, clampWheel (s.wheel)), 0);

            if (slot.held || slot.sustained)
            {
                slot.held = false;
                slot.sustained = false;
                slot.age = ++s.ageCounter;
            }
        }

        s.sustainPedal = false;
        return;
    }

    // Copy 0 got the notes unchanged, on any channel, and no voice knows them.
    auto& out = s.midiBuffers[0];

    // Which notes sound is not recorded in this mode, so all 16 channels are ended. The pedal goes
    // up first, or it would hold the notes past their note-off.
    for (int ch = 1; ch <= 16; ++ch)
    {
        out.addEvent (juce::MidiMessage::controllerEvent (ch, 64, 0), 0);
        out.addEvent (juce::MidiMessage::allNotesOff (ch), 0);
    }
}

void SynthCopyEngine::routeShortMessage (CopySet& s, const juce::MidiMessage& msg, int pos)
{
    if (msg.isNoteOn())
    {
        const int n = msg.getNoteNumber();
        // The same key struck again frees its earlier voice even under the pedal, so an input note
        // holds one voice at a time.
        releaseVoice (s, n, pos, true);

        // A broken master table goes through the one offset rule: NaN plays equal
        // temperament, an infinity the limit of its sign.
        const double cents = clampOffset (noteCents[(size_t) n].load());

        const double pitch = n + cents / 100.0;

        // Keeps the rounded key within 0 to 127: 127.4 still plays 127, while 127.5 is dropped.
        // Written as a negation so that NaN would be dropped too.
        if (! (pitch > -0.5 && pitch < 127.5))
            return;

        const int key = (int) std::lround (pitch);
        const int b = pickVoice (s);
        auto& slot = s.slots[(size_t) b];

        // Still busy means that every copy was, and this voice is being taken over.
        if (slot.held || slot.sustained)
            releaseVoice (s, slot.inputNote, pos, true);

        ++s.ageCounter;

        const double range = bendRange.load();
        // Note 60 at +70 cents is 60.7: key 61, bent down 0.3. With a range of 2 that is -1228.8,
        // so bendOffset is -1229. A range of 0 gives an infinity or NaN, which falls back to no
        // bend.
        const double raw = (pitch - key) / range * 8192.0;
        const long g = std::isfinite (raw) ? std::lround (juce::jlimit (-8192.0, 8192.0, raw)) + 8192 : 8192;
        const int bendOffset = (int) juce::jlimit (0L, 16383L, g) - 8192;

        slot = { n, key, true, false, s.ageCounter, bendOffset };

        auto& out = s.midiBuffers[(size_t) b];
        // The wheel goes before the note-on at the same position, so the note starts in tune.
        out.addEvent (juce::MidiMessage::pitchWheel (1, clampWheel (bendOffset + s.wheel)), pos);
        out.addEvent (juce::MidiMessage::noteOn (1, key, msg.getVelocity()), pos);
        return;
    }

    if (msg.isNoteOff())
    {
        releaseVoice (s, msg.getNoteNumber(), pos, false);
        return;
    }

    if (msg.isPitchWheel())
    {
        s.wheel = msg.getPitchWheelValue();

        // The player's wheel is added to each voice's own bend; sending it unchanged would undo
        // the tuning.
        for (int i = 0; i < s.numCopies; ++i)
            s.midiBuffers[(size_t) i].addEvent (juce::MidiMessage::pitchWheel (1, clampWheel (s.slots[(size_t) i].bendOffset + s.wheel)), pos);
        return;
    }

    if (msg.isAftertouch())
    {
        // The pressure is for the input note, but the copy knows only the key it was sent.
        const int i = findVoiceForNote (s, msg.getNoteNumber());

        if (i >= 0)
            s.midiBuffers[(size_t) i].addEvent (juce::MidiMessage::aftertouchChange (1, s.slots[(size_t) i].key, msg.getAfterTouchValue()), pos);
        return;
    }

    auto copy = msg;
    // Voices play on channel 1, so everything else must arrive there. System messages have channel
    // 0 and none to set.
    if (copy.getChannel() > 0)
        copy.setChannel (1);

    for (int i = 0; i < s.numCopies; ++i)
        s.midiBuffers[(size_t) i].addEvent (copy, pos);

    if (! msg.isController())
        return;

    const int cc = msg.getControllerNumber();

    if (cc == 64)
    {
        s.sustainPedal = msg.getControllerValue() >= 64;

        // The copies have just received the pedal message and end their notes themselves; only the
        // slots are freed here.
        if (! s.sustainPedal)
            for (int i = 0; i < s.numCopies; ++i)
                if (auto& slot = s.slots[(size_t) i]; slot.sustained)
                {
                    slot.sustained = false;
                    slot.age = ++s.ageCounter;
                }
    }
    else if (cc == 123 || cc == 120)
    {
        // Here too the copies act on the message itself, so no note-offs are added.
        for (int i = 0; i < s.numCopies; ++i)
            if (auto& slot = s.slots[(size_t) i]; slot.held || slot.sustained)
            {
                slot.held = false;
                slot.sustained = false;
                slot.age = ++s.ageCounter;
            }
    }
}

void SynthCopyEngine::releaseVoice (CopySet& s, int note, int pos, bool force)
{
    const int i = findVoiceForNote (s, note);

    if (i < 0)
        return;

    auto& slot = s.slots[(size_t) i];

    if (slot.held)
        s.midiBuffers[(size_t) i].addEvent (juce::MidiMessage::noteOff (1, slot.key, (juce::uint8) 0), pos);

    slot.held = false;

    // Under the pedal the note still sounds, so the slot stays busy; force frees it regardless.
    if (s.sustainPedal && ! force)
    {
        slot.sustained = true;
    }
    else
    {
        slot.sustained = false;
        // Stamped at release, so pickVoice reuses the longest-released copy first and recent tails
        // can ring out.
        slot.age = ++s.ageCounter;
    }
}

int SynthCopyEngine::findVoiceForNote (const CopySet& s, int note)
{
    // A held voice comes before a sustained one, so a note-off reaches the note still down.
    for (int i = 0; i < s.numCopies; ++i)
        if (s.slots[(size_t) i].inputNote == note && s.slots[(size_t) i].held)
            return i;

    for (int i = s.numCopies; --i >= 0;)
        if (s.slots[(size_t) i].inputNote == note && s.slots[(size_t) i].sustained)
            return i;

    return -1;
}

int SynthCopyEngine::pickVoice (const CopySet& s)
{
    int best = -1;

    for (int i = 0; i < s.numCopies; ++i)
    {
        const auto& slot = s.slots[(size_t) i];
        // The strict comparison gives ties to the lowest index.
        if (! slot.held && ! slot.sustained && (best < 0 || slot.age < s.slots[(size_t) best].age))
            best = i;
    }

    if (best >= 0)
        return best;

    // All are busy: a busy slot keeps its note-on age, so the note started longest ago gives way.
    // Ages 7, 4 and 9 pick index 1.
    best = 0;
    for (int i = 1; i < s.numCopies; ++i)
        if (s.slots[(size_t) i].age < s.slots[(size_t) best].age)
            best = i;

    return best;
}
