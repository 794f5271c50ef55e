#pragma once

// A DremView with its layout, pointer and animation state in reach through a probe, a
// synthetic animation clock, a recorder for what it sends and a fresh HOME for its presets.
// No window: the handlers are called the way JUCE would call them.

#include "DremView.h"
#include "DremViewProbe.h"
#include "TempHome.h"

#include <memory>

class LayoutViewTest : public TempHome
{
protected:
    static void SetUpTestSuite()    { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    void SetUp() override
    {
        TempHome::SetUp();
        view = std::make_unique<DremView> ([this] (const juce::var& m) { sent.push_back (m); });
        probe = std::make_unique<DremViewProbe> (*view);
        probe->animNow = [this] { return clock; };
        probe->openLink = [this] (const juce::URL& url) { links.add (url.toString (true)); };
    }

    void TearDown() override
    {
        probe.reset();
        view.reset();
        TempHome::TearDown();
    }

    juce::MouseEvent mouse (juce::Point<float> p, juce::ModifierKeys mods = {}) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 view.get(), view.get(), now, p, now, 1, false };
    }

    /** Mouse moved to p, then pressed and released there. */
    void click (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        view->mouseMove (mouse (p));
        view->mouseDown (mouse (p, mods));
        view->mouseUp (mouse (p, mods));
    }

    /** One animation step at clock + dt. */
    void step (double dt)
    {
        clock += dt;
        view->tickAnimation (clock);
    }

    static juce::ModifierKeys rightButton()   { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }

    std::vector<juce::var> sentOf (const juce::String& type) const
    {
        std::vector<juce::var> out;
        for (const auto& m : sent)
            if (m["type"].toString() == type)
                out.push_back (m);
        return out;
    }

    /** "on 60" / "off 60" for every noteOn and noteOff, in order. */
    juce::StringArray notes() const
    {
        juce::StringArray out;
        for (const auto& m : sent)
        {
            const auto type = m["type"].toString();
            if (type == "noteOn" || type == "noteOff")
                out.add ((type == "noteOn" ? "on " : "off ") + m["key"].toString());
        }
        return out;
    }

    void savePresets (std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            ASSERT_TRUE (view->savePreset (n));
    }

    static juce::String u8 (const char* s) { return juce::String::fromUTF8 (s); }

    inline static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::vector<juce::var> sent;
    juce::StringArray links;
    std::unique_ptr<DremView> view;
    std::unique_ptr<DremViewProbe> probe;
    double clock = 100.0;   // seconds, the view's animation clock, advanced by the tests
};
