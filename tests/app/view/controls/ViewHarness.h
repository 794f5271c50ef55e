#pragma once

// A DremView with its controls in reach through a probe, a recorder for what it sends and a
// fresh HOME for its presets folder. No window: handlers are called the way JUCE would call
// them.

#include "DremView.h"
#include "DremViewProbe.h"
#include "TempHome.h"

#include <memory>

class ViewTest : public TempHome
{
protected:
    static void SetUpTestSuite()    { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    void SetUp() override
    {
        TempHome::SetUp();
        view = std::make_unique<DremView> ([this] (const juce::var& m)
        {
            sent.push_back (m);
            if (answer)
                answer (m);
        });
        probe = std::make_unique<DremViewProbe> (*view);
    }

    void TearDown() override
    {
        probe.reset();
        view.reset();
        TempHome::TearDown();
    }

    juce::StringArray sentTypes() const
    {
        juce::StringArray types;
        for (const auto& m : sent)
            types.add (m["type"].toString());
        return types;
    }

    /** The messages of one type, in order. */
    std::vector<juce::var> sentOf (const juce::String& type) const
    {
        std::vector<juce::var> out;
        for (const auto& m : sent)
            if (m["type"].toString() == type)
                out.push_back (m);
        return out;
    }

    static juce::String u8 (const char* s) { return juce::String::fromUTF8 (s); }

    inline static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::vector<juce::var> sent;
    std::function<void (const juce::var&)> answer;
    std::unique_ptr<DremView> view;
    std::unique_ptr<DremViewProbe> probe;
};
