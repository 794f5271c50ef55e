// One message manager and desktop for the whole test binary; no display is needed to draw
// into images.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
    struct JuceGuiEnvironment : ::testing::Environment
    {
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;

        void SetUp() override     { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override  { gui.reset(); }
    };

    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment);
}

