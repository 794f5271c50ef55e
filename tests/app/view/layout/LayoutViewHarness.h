#pragma once

// A DremView with its layout, pointer and animation state in reach, a synthetic animation
// clock, a recorder for what it sends and a fresh HOME for its presets. No window: the
// handlers are called the way JUCE would call them.

#include "DremView.h"
#include "TempHome.h"

#include <memory>

class LayoutView : public DremView
{
public:
    explicit LayoutView (Sender s) : DremView (std::move (s))
    {
        animNow = [this] { return clock; };
    }

    double clock = 100.0;   // seconds, advanced by the tests

    using DremView::animNow;
    using DremView::tuning;
    using DremView::layout;
    using DremView::painted;
    using DremView::presets;
    using DremView::presetsFolder;
    using DremView::engineStatus;
    using DremView::hoverCard;
    using DremView::hoverKarar;
    using DremView::hoverKey;
    using DremView::mouseKeys;
    using DremView::cardScroll;
    using DremView::cardScrollTarget;
    using DremView::tickAnimation;
    using DremView::buildAppMenu;
    using DremView::tooltipAt;
    using DremView::openLink;
    using DremView::keepSelectedCardVisible;
    using DremView::rebuildMyPresets;
    using DremView::pressScreenKey;
    using DremView::releaseScreenKey;
    using DremView::heldCount;
    using DremView::glow;
    using DremView::ripples;
    using DremView::dirty;
    using DremView::animClock;
    using DremView::statusTime;
    using DremView::shownCents;
    using DremView::underlineX;
    using DremView::underlineWidth;
    using DremView::cardMarkerX;
    using DremView::selectionFade;
    using DremView::kararMarkerX;
    using DremView::pillThumbX;
    using DremView::segmentThumbX;
    using DremView::segmentThumbWidth;
    using DremView::cardHighlights;
    using DremView::kararHover;
    using DremView::keyHover;
    using DremView::octaveProgress;
    using DremView::previousOctave;
    using DremView::backgroundCache;

    /** One animation step at clock + dt. */
    void step (double dt)
    {
        clock += dt;
        tickAnimation (clock);
    }
};

class LayoutViewTest : public TempHome
{
protected:
    static void SetUpTestSuite()    { juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { juceInit.reset(); }

    void SetUp() override
    {
        TempHome::SetUp();
        view = std::make_unique<LayoutView> ([this] (const juce::var& m) { sent.push_back (m); });
        view->openLink = [this] (const juce::URL& url) { links.add (url.toString (true)); };
    }

    void TearDown() override
    {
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
    std::unique_ptr<LayoutView> view;
};
