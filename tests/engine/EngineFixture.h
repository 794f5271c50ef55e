#pragma once

// A fresh engine on fake devices and a throw-away settings file, with every message it
// sends to the view and every byte it sends to the port kept for checking.

#include "Engine.h"
#include "FakeMidiPorts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

/** Bytes as upper-case hex pairs, "B0 65 00". */
inline std::string hex (const std::vector<uint8_t>& bytes)
{
    std::string s;
    for (auto b : bytes)
        s += (s.empty() ? "" : " ") + juce::String::toHexString ((int) b).paddedLeft ('0', 2).toUpperCase().toStdString();
    return s;
}

inline std::vector<std::string> hex (const std::vector<std::vector<uint8_t>>& messages)
{
    std::vector<std::string> out;
    for (auto& m : messages)
        out.push_back (hex (m));
    return out;
}

/** The setup a port receives when it opens in MPE mode. */
inline std::vector<std::string> mpeSetup()
{
    std::vector<std::string> s { "B0 65 00", "B0 64 06", "B0 06 0F" };
    for (int c = 1; c <= 15; ++c)
    {
        auto b = juce::String::toHexString (0xB0 | c).toUpperCase().toStdString();
        for (auto rest : { " 65 00", " 64 00", " 06 02", " 26 00" })
            s.push_back (b + rest);
    }
    return s;
}

inline std::vector<std::string> mtsSetup()
{
    return { "B0 65 00", "B0 64 06", "B0 06 00", "B0 65 7F", "B0 64 7F" };
}

inline std::vector<std::string> allNotesOff()
{
    std::vector<std::string> s;
    for (int j = 0; j < 16; ++j)
        s.push_back (juce::String::toHexString (0xB0 | j).toUpperCase().toStdString() + " 7B 00");
    return s;
}

inline std::vector<std::string> operator+ (std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** A UiMessage of the given type with fields in order. */
inline juce::var ui (const char* type, std::initializer_list<std::pair<const char*, juce::var>> fields = {})
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", type);
    for (auto& f : fields)
        o->setProperty (f.first, f.second);
    return juce::var (o);
}

class EngineTest : public ::testing::Test
{
public:
    EngineTest()
    {
        // No MTS-ESP library unless a test installs the stand-in.
        setenv ("CommonProgramFiles", "/nonexistent/brisqualen-no-mts", 1);
        juce::PropertiesFile::Options o;
        o.applicationName = "BrisqualenEngineTest";
        o.millisecondsBeforeSaving = -1;
        settingsFile = juce::File::createTempFile (".settings");
        settings = std::make_unique<juce::PropertiesFile> (settingsFile, o);
        ports.setOutputs ({ { "loopMIDI Brisqualen", "out-1" } });
        ports.setInputs ({ { "Keys", "in-1" } });
    }

    ~EngineTest() override
    {
        if (engine != nullptr)
            engine->logSink = nullptr;   // it may point into a test's or a subclass's locals
        engine.reset();
        settings.reset();
        settingsFile.deleteFile();
    }

    /** Builds the engine and binds a view that records every message. */
    Engine& start()
    {
        engine = std::make_unique<Engine> (*settings, ports, *mts);
        engine->uiCallback = [this] (const juce::var& m) { received.push_back (m); };
        return *engine;
    }

    /** Bytes sent since the last call. */
    std::vector<std::string> takeSent()
    {
        auto s = hex (ports.sent());
        ports.clearSent();
        return s;
    }

    /** Types of the view messages received since the last call. */
    std::vector<std::string> takeTypes()
    {
        std::vector<std::string> t;
        for (auto& m : received)
            t.push_back (m["type"].toString().toStdString());
        received.clear();
        return t;
    }

    /** Sets a tuning with every key at 0 cents except the ones given. */
    void tune (std::initializer_list<std::pair<int, double>> cents)
    {
        KeyOffsets k {};
        for (auto& c : cents)
            k[(size_t) c.first] = c.second;
        engine->setTuning (k, "test", 0);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File settingsFile;
    std::unique_ptr<juce::PropertiesFile> settings;
    FakeMidiPorts ports;
    std::unique_ptr<MtsEsp> mts = std::make_unique<MtsEsp> ("/nonexistent/libMTS.so");
    std::unique_ptr<Engine> engine;
    std::vector<juce::var> received;
};
