#pragma once

// A DremHostProcessor that can also create test instruments, with a message loop to pump
// and a private home folder (its "plugins.xml" never lands in the real one).

#include "DremHostProcessor.h"
#include "TestInstrument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace proctest
{
/** One JUCE initialisation and one temporary HOME for the whole test binary. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = juce::File::createTempFile ("brisqualen-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        juce.reset();
        home.deleteRecursively();
    }

private:
    juce::File home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

/** Runs the message loop until done() or the timeout; true when done. */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

inline std::unique_ptr<DremHostProcessor> makeProcessor()
{
    auto p = std::make_unique<DremHostProcessor>();
    p->formatManager.addFormat (new TestPluginFormat());
    return p;
}

inline TestInstrument& copyOf (DremHostProcessor& p, int i)
{
    return *dynamic_cast<TestInstrument*> (p.engine.newestSet()->copies[(size_t) i].get());
}

inline int numCopies (DremHostProcessor& p)
{
    auto* s = p.engine.newestSet();
    return s == nullptr ? 0 : s->numCopies;
}

/** Loads a test synth and waits until its copies are installed. */
inline bool loadAndWait (DremHostProcessor& p, TestInstrumentKind kind = TestInstrumentKind::stereo)
{
    p.loadSynth (TestPluginFormat::describe (kind));
    return pumpUntil ([&] { return p.status.contains ("cop") || p.status.contains ("kopya"); });
}

inline juce::String utf8 (const char* t) { return juce::String::fromUTF8 (t); }

/** Brisqualen Host as JUCE's VST3 scan describes it on Linux: the two ids are JUCE's hashes
    of its component class id (0xABCDEF01, 0x9182FAEB, "Dwop", "GyRu").
*/
inline juce::PluginDescription describeThisPlugIn()
{
    juce::PluginDescription d;
    d.name = d.descriptiveName = "Brisqualen Host";
    d.manufacturerName = "Varnoth Audio";
    d.pluginFormatName = "VST3";
    d.category = "Instrument|Synth";
    d.version = "1.0.0";
    d.fileOrIdentifier = "/usr/lib/vst3/Brisqualen Host.vst3";
    d.isInstrument = true;
    d.numOutputChannels = 2;
    d.uniqueId = (int) 0xe057e28fu;
    d.deprecatedUid = (int) 0x93431ebfu;
    return d;
}

inline KeyOffsets makamOffsets (int makam, int tonic)
{
    KeyOffsets k {};
    makeKeyOffsets (k, builtInMakams()[(size_t) makam].cents, tonic);
    return k;
}

/** The per-note cents the copy engine plays now. */
inline KeyOffsets engineTable (DremHostProcessor& p)
{
    KeyOffsets k {};
    for (size_t i = 0; i < 128; ++i)
        k[i] = p.engine.noteCents[i].load();
    return k;
}
}
