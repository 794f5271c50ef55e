// DremView's mouse, wheel, keys, menu and tooltips, driven through its handlers.

#include "ViewFixture.h"

#include "Makams.h"

#include <gtest/gtest.h>

namespace
{
using P = juce::Point<float>;

// Centre of card c at the current scroll, and its delete-cross corner.
P cardCentre (const DremView& v, int c)   { return v.cardRect (c).getCentre(); }
// The rectangle is asked for by index whether or not the card has a cross, so tests can also aim
// at the corner of the Empty card, which has none.
P crossCentre (const DremView& v, int c)  { return v.deleteCrossRect (c).getCentre(); }
// Near the bottom edge a point on a white key is clear of the shorter black keys, so the hit is
// the key of pitch class pc itself. Index 0 is C.
P keyPoint (const DremView& v, int pc)    { return { v.keyRect (pc).getCentreX(), v.keyRect (pc).getBottom() - 5.0f }; }

using ViewLayoutInView = LayoutViewTest;

TEST_F (ViewLayoutInView, ResizedKeepsTheLayoutPlacesTheChildrenAndReseedsTheMarkers)
{
    // Starting from another size makes the second setSize a real change of bounds.
    view->setSize (1000, 700);
    // One step of zero length places the markers, so the negative values expected after the resize
    // come from the resize and not from a view that has not been stepped yet.
    step (0.0);
    ASSERT_GE (probe->anim.underlineX, 0.0f);

    view->setSize (1600, 1100);
    // The expected layout comes from computeViewLayout with the same size, texts and text measure,
    // so this checks that the view keeps its result, not that the numbers in it are right.
    const auto expected = computeViewLayout (1600, 1100, layoutTexts ("en"), glyphTextWidth);
    EXPECT_EQ (view->getLayout().footerArea, expected.footerArea);
    EXPECT_EQ (view->getLayout().tabRects[2], expected.tabRects[2]);
    EXPECT_EQ (view->getLayout().kararSquares[11], expected.kararSquares[11]);
    EXPECT_EQ (view->getChildComponent (0)->getBounds().isEmpty(), false);
    EXPECT_EQ (view->getLayout().inputBoxBounds.getWidth(), 230);
    // The cached background has to match the new bounds, and it is opaque because it covers the
    // whole view.
    EXPECT_EQ (probe->backgroundCache.getBounds(), juce::Rectangle<int> (0, 0, 1600, 1100));
    EXPECT_FALSE (probe->backgroundCache.hasAlphaChannel());
    // A negative position stands for a marker not placed yet. The next step then puts it straight
    // at its new place instead of sliding it there from the old layout.
    EXPECT_LT (probe->anim.underlineX, 0.0f) << "placed anew at the next step";
    EXPECT_LT (probe->anim.kararMarkerX, 0.0f);

    // Turkish texts give other tab widths: a language change lays the view out again.
    const float englishTab = view->getLayout().tabRects[0].getWidth();
    view->setLanguage ("tr");
    EXPECT_NE (view->getLayout().tabRects[0].getWidth(), englishTab);
    EXPECT_EQ (view->getLayout().tabRects[0], computeViewLayout (1600, 1100, layoutTexts ("tr"), glyphTextWidth).tabRects[0]);
}

// A wider window needs less scrolling, so an offset that was the end of the row can lie beyond the
// new end. Both the target and the shown scroll have to come back.
TEST_F (ViewLayoutInView, ScrollIsClampedWhenTheWindowGrows)
{
    view->setSize (760, 500);
    probe->anim.cardScrollTarget = probe->anim.cardScroll = view->maxCardScroll();
    ASSERT_GT (probe->anim.cardScrollTarget, 0.0f);

    view->setSize (1600, 1100);   // 15 cards need 2152 px of the 1560
    // Cards are 136 px wide with 8 px between them, so 15 of them take 15 * 144 - 8 = 2152 px, and
    // 2152 - 1560 = 592. No step runs in between: the resize itself moves both values.
    EXPECT_EQ (probe->anim.cardScrollTarget, 592.0f);
    EXPECT_EQ (probe->anim.cardScroll, 592.0f);
}

//==============================================================================
using ViewMouse = LayoutViewTest;

TEST_F (ViewMouse, CardsTabsAndTonicSquares)
{
    click (cardCentre (*view, 2));
    EXPECT_EQ (view->getTuning().source.makamIndex, 2) << "Hicaz";
    // Choosing a makam also sets its tonic: Hicaz stands on D, pitch class 2.
    EXPECT_EQ (view->getTuning().karar, 2);

    // A right click acts like a left one.
    click (cardCentre (*view, 1), rightButton());
    EXPECT_EQ (view->getTuning().source.makamIndex, 1);

    // The gap between two cards does nothing.
    view->setKarar (5);
    // The gap is 8 px wide, so 4 px past the right edge of card 3 is its middle. A hit on card 3
    // or 4 would change the makam index from 1.
    const auto gap = P (view->cardRect (3).getRight() + 4.0f, view->cardRect (3).getCentreY());
    click (gap);
    EXPECT_EQ (view->getTuning().source.makamIndex, 1);
    EXPECT_EQ (view->getTuning().karar, 5);

    click (view->getLayout().tabRects[1].getCentre());
    EXPECT_EQ (view->getCurrentTab(), 1);
    click (cardCentre (*view, 0));
    // Makam indices run on through the families: the Turkish tab holds 0 to 14, so card 0 of the
    // Arabic tab is makam 15.
    EXPECT_EQ (view->getTuning().source.makamIndex, 15) << "Arabic Rast";

    click (view->getLayout().kararSquares[7].toFloat().getCentre());
    EXPECT_EQ (view->getTuning().karar, 7);
}

TEST_F (ViewMouse, TheDeleteCornerDeletesOnlyWhileItsCrossIsShown)
{
    savePresets ({ "alpha", "beta" });
    // Saving leaves the view on the preset tab, which the clicks below rely on.
    ASSERT_EQ (view->getCurrentTab(), 2);
    ASSERT_EQ (view->getPresets().size(), 3u);   // Empty, alpha, beta

    // Not hovered (a touch, or a scroll under a resting mouse): the corner is plain card.
    probe->hoverCard = -1;
    // Down and up go straight to the handlers, with no mouse move before them that would mark the
    // card as hovered again.
    view->mouseDown (mouse (crossCentre (*view, 1)));
    view->mouseUp (mouse (crossCentre (*view, 1)));
    EXPECT_EQ (view->getPresets().size(), 3u);
    EXPECT_EQ (view->getTuning().source.presetName, "alpha") << "applied, not deleted";

    // Hovered: the cross shows, and a click on it deletes without applying.
    click (crossCentre (*view, 2));
    ASSERT_EQ (view->getPresets().size(), 2u);
    EXPECT_EQ (view->getPresets()[1].name, "alpha");
    // Deleting a preset that is not the current source leaves the tuning as it was.
    EXPECT_EQ (view->getTuning().source.presetName, "alpha");

    // The Empty card has no cross: its corner does nothing while hovered, the rest applies it.
    view->setKarar (3);
    // Neither deleted nor applied: the source must still be alpha after this click.
    click (crossCentre (*view, 0));
    EXPECT_EQ (view->getPresets().size(), 2u);
    EXPECT_EQ (view->getTuning().source.presetName, "alpha");
    click (cardCentre (*view, 0));
    // Empty has no file behind it, so applying it leaves a default File in the source, and the
    // loop below finds all key offsets at zero.
    EXPECT_EQ (view->getTuning().source.presetFile, juce::File());
    for (double x : view->getTuning().keyOffsets)
        EXPECT_EQ (x, 0.0);
}

TEST_F (ViewMouse, DeletingTheLastCardPullsTheScrollBackToTheNewEnd)
{
    savePresets ({ "p1", "p2", "p3", "p4", "p5", "p6" });   // 7 cards: 1000 px of the 780
    // Both values start at the end, 1000 - 780 = 220 px, the one place where losing a card must
    // move the row.
    probe->anim.cardScrollTarget = probe->anim.cardScroll = view->maxCardScroll();
    ASSERT_FLOAT_EQ (probe->anim.cardScrollTarget, 7 * 144.0f - 8.0f - 780.0f);

    view->deletePreset (6);
    // Six cards take 856 px, so the end moves from 220 to 76 px. The target follows within
    // deletePreset, without waiting for a step.
    EXPECT_FLOAT_EQ (view->maxCardScroll(), 6 * 144.0f - 8.0f - 780.0f);
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, view->maxCardScroll());
}

TEST_F (ViewMouse, TheScalaCardReappliesTheScaleWhereItIs)
{
    const auto scl = home.getChildFile ("seven.scl");
    // Seven equal steps of the octave, 1200 / 7 = 171.43 cents each. In a Scala file a line
    // starting with an exclamation mark is a comment, and the last pitch, the ratio 2/1, closes
    // the octave.
    ASSERT_TRUE (scl.replaceWithText ("seven\n 7\n!\n171.43\n342.86\n514.29\n685.71\n857.14\n1028.57\n2/1\n"));
    view->loadScl (scl);
    savePresets ({ "one" });
    view->selectTab (0);
    // Another source is chosen first, so that the click below has to bring the scale back rather
    // than find it still active.
    view->selectMakam (3);
    view->selectTab (2);
    ASSERT_EQ (view->cardItems().front().kind, CardItem::scala);

    click (cardCentre (*view, 0));
    EXPECT_EQ (view->getTuning().source.kind, TuningSource::Kind::scala);
    // Applying the scale must not switch tabs, nor drop the card that was just clicked.
    EXPECT_EQ (view->getCurrentTab(), 2);
    EXPECT_EQ (view->cardItems().front().kind, CardItem::scala) << "the card stays";
}

// Dragging across the keys plays one note at a time. Each new key releases the one before it, and
// the mouse button coming up ends the last, wherever the pointer is by then.
TEST_F (ViewMouse, KeysGlissandoAndRelease)
{
    const int base = 12 * (view->getTuning().octave + 1);   // octave 4: 60
    view->mouseMove (mouse (keyPoint (*view, 0)));
    view->mouseDown (mouse (keyPoint (*view, 0)));
    EXPECT_EQ (view->getTuning().selectedNote, base);
    view->mouseDrag (mouse (keyPoint (*view, 2)));
    // A drag within one key sends many events, and retriggering on each would make the note
    // stutter.
    view->mouseDrag (mouse (keyPoint (*view, 2)));       // the same key: nothing new
    view->mouseDrag (mouse (keyPoint (*view, 4)));
    view->mouseDrag (mouse (cardCentre (*view, 0)));     // off the keyboard: E keeps sounding
    EXPECT_EQ (view->getHeldCount (base + 4), 1);
    // The release happens over a card, so it has to go by the key remembered as held, not by what
    // lies under the pointer.
    view->mouseUp (mouse (cardCentre (*view, 0)));

    // Each off comes before the next on, so two keys of the glide do not overlap. The repeated
    // drag on D and the drag to the card add nothing.
    EXPECT_EQ (notes(), juce::StringArray ({ "on 60", "off 60", "on 62", "off 62", "on 64", "off 64" }));
    EXPECT_TRUE (probe->mouseKeys.empty());
    EXPECT_EQ (view->getTuning().selectedNote, base + 4);
    // The counts of all 128 keys must be back at zero, since one left above it would keep its key
    // lit and the view repainting.
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ (view->getHeldCount (k), 0) << k;

    // A right click plays too.
    click (keyPoint (*view, 9), rightButton());
    // The list keeps growing: the glide filled entries 0 to 5, so this click is 6 and 7. Pitch
    // class 9 in octave 4 is 60 + 9 = 69.
    EXPECT_EQ (notes()[6], "on 69");
    EXPECT_EQ (notes()[7], "off 69");
}

TEST_F (ViewMouse, AKeyStillHeldWhenTheViewGoesIsReleased)
{
    view->mouseDown (mouse (keyPoint (*view, 5)));
    // Destroying the view has to send the note off itself, because no mouse up will reach it any
    // more and the note would hang.
    view.reset();
    EXPECT_EQ (notes(), juce::StringArray ({ "on 65", "off 65" }));
}

TEST_F (ViewMouse, PillsSegmentsAndScrollArrows)
{
    click (view->getLayout().langPillRects[1].getCentre());
    EXPECT_EQ (view->getLanguage(), "tr");
    click (view->getLayout().langPillRects[1].getCentre());   // again: still runs
    click (view->getLayout().langPillRects[0].getCentre());
    EXPECT_EQ (view->getLanguage(), "en");

    // These rectangles are normally left behind by painting. Nothing is painted here, so the test
    // fills them in before clicking.
    probe->painted.modeSegmentRects = { juce::Rectangle<float> (400, 480, 60, 28), { 460, 480, 60, 28 }, { 520, 480, 60, 28 } };
    // x = 470 lies in the second segment, which runs from 460 to 520.
    click ({ 470.0f, 490.0f });
    click ({ 470.0f, 490.0f });
    const auto modes = sentOf ("setOutputMode");
    ASSERT_EQ (modes.size(), 2u) << "the mode already chosen is sent again";
    EXPECT_EQ (modes[1]["mode"].toString(), "mts");
    EXPECT_EQ (view->getStatusText(), "Output: MTS-ESP");

    // 15 Turkish cards in a 780 px row: each arrow moves the target by 644 px.
    probe->painted.scrollRightRect = { 772, 104, 28, 28 };
    probe->painted.scrollLeftRect = { 20, 104, 28, 28 };
    click ({ 780.0f, 110.0f });
    // 644 is the row's width less one card, 780 - 136.
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, 644.0f);
    click ({ 780.0f, 110.0f });
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, 1288.0f);
    click ({ 780.0f, 110.0f });
    // A full third move would give 1932, but the row ends at 2152 - 780 = 1372.
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, 1372.0f);
    click ({ 30.0f, 110.0f });
    // Counted back from the clamped end: 1372 - 644 = 728.
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, 728.0f);
    // The clicks change the target only, and the timer must run for the row to travel there.
    EXPECT_TRUE (view->isTimerRunning());
}

TEST_F (ViewMouse, HoverIndicesAndTheirReset)
{
    view->mouseMove (mouse (cardCentre (*view, 3)));
    EXPECT_EQ (probe->hoverCard, 3);
    view->mouseMove (mouse (view->getLayout().kararSquares[2].toFloat().getCentre()));
    // Moving on to another kind of element clears the index of the one just left.
    EXPECT_EQ (probe->hoverCard, -1);
    EXPECT_EQ (probe->hoverKarar, 2);
    view->mouseMove (mouse (keyPoint (*view, 1)));
    // hoverKey holds the MIDI note, 60 + 1, while hoverKarar above holds a plain pitch class.
    EXPECT_EQ (probe->hoverKey, 61);
    view->mouseExit (mouse ({ -5.0f, -5.0f }));
    EXPECT_EQ (probe->hoverKey, -1);
    EXPECT_EQ (probe->hoverKarar, -1);
}

//==============================================================================
// A parent that records the wheel events its child hands up.
struct WheelParent : juce::Component
{
    int wheels = 0;
    // A JUCE component that does not handle a wheel event passes it to its parent, so each count
    // here is an event the view declined.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
};

TEST_F (ViewMouse, WheelScrollsTheCardRowOrGoesToTheParent)
{
    WheelParent parent;
    parent.addAndMakeVisible (*view);

    juce::MouseWheelDetails down { 0.0f, -0.5f, false, false, false };
    juce::MouseWheelDetails up { 0.0f, 0.5f, false, false, false };
    const P onRow = cardCentre (*view, 1);

    view->mouseWheelMove (mouse (onRow), down);
    // Half a wheel unit moves the target by 160 px, that is 320 px for a whole unit. A negative
    // delta scrolls towards the end.
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, 160.0f);
    view->mouseWheelMove (mouse (onRow), up);
    view->mouseWheelMove (mouse (onRow), up);
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, 0.0f) << "clamped at the start";
    // The large sideways delta is set against a small upward one, which alone would scroll the
    // other way.
    view->mouseWheelMove (mouse (onRow), { -20.0f, 0.1f, false, false, false });
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, view->maxCardScroll()) << "sideways counts, clamped at the end";
    // Events over a row that can scroll are kept by the view, even the one that was clamped at the
    // start.
    EXPECT_EQ (parent.wheels, 0);

    view->mouseWheelMove (mouse (keyPoint (*view, 0)), down);
    EXPECT_EQ (parent.wheels, 1) << "off the row";

    view->setSize (1600, 1100);
    view->selectTab (1);   // 10 Arabic cards fit in 1560 px
    // Ten cards take 10 * 144 - 8 = 1432 px, so nothing can scroll and the wheel belongs to the
    // parent even over a card.
    ASSERT_EQ (view->maxCardScroll(), 0.0f);
    view->mouseWheelMove (mouse (cardCentre (*view, 1)), down);
    EXPECT_EQ (parent.wheels, 2);
    EXPECT_EQ (probe->anim.cardScrollTarget, 0.0f);

    // The view belongs to the fixture and outlives this local parent, so it is detached before the
    // parent goes.
    parent.removeChildComponent (view.get());
}

TEST_F (ViewMouse, KeepSelectedCardVisible)
{
    view->selectMakam (10);   // card 10 of 15 in a 780 px row
    // Card 10 starts at 1440 and ends at 1576. Bringing that end into the 780 px row with 30 px to
    // spare gives 826.
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, 1440.0f + 136.0f - 780.0f + 30.0f);
    view->selectMakam (0);
    // Card 0 would want the same margin on its left, but the target stops at 0.
    EXPECT_FLOAT_EQ (probe->anim.cardScrollTarget, 0.0f);
}

//==============================================================================
using ViewKeys = LayoutViewTest;

TEST_F (ViewKeys, ArrowsAndPageKeys)
{
    using K = juce::KeyPress;
    const int sel = view->getTuning().selectedNote;

    EXPECT_TRUE (view->keyPressed (K (K::rightKey)));
    EXPECT_EQ (view->getTuning().selectedNote, sel + 1);
    EXPECT_TRUE (view->keyPressed (K (K::leftKey)));
    EXPECT_TRUE (view->keyPressed (K (K::leftKey)));
    EXPECT_EQ (view->getTuning().selectedNote, sel - 1);

    // The selection went one right and two left, so the key now being tuned is sel - 1.
    const double before = view->getTuning().keyOffsets[(size_t) (sel - 1)];
    EXPECT_TRUE (view->keyPressed (K (K::upKey)));
    // In the Turkish family a step is one comma, an octave divided by 53, about 22.64 cents.
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) (sel - 1)], before + 1200.0 / 53.0, 1e-9);
    EXPECT_TRUE (view->keyPressed (K (K::downKey)));
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) (sel - 1)], before, 1e-9);

    const int octave = view->getTuning().octave;
    EXPECT_TRUE (view->keyPressed (K (K::pageUpKey)));
    EXPECT_EQ (view->getTuning().octave, octave + 1);
    EXPECT_TRUE (view->keyPressed (K (K::pageDownKey)));
    EXPECT_EQ (view->getTuning().octave, octave);

    // With a modifier held the view returns false, which leaves the key free for others to handle.
    // The two checks after the refusals show that nothing moved meanwhile.
    EXPECT_FALSE (view->keyPressed (K (K::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (view->keyPressed (K (K::upKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (view->keyPressed (K (K::pageUpKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (view->keyPressed (K ('x')));
    EXPECT_EQ (view->getTuning().selectedNote, sel - 1);
    EXPECT_EQ (view->getTuning().octave, octave);

    // In the Arabic family a step is a quarter tone.
    view->selectMakam (15);
    // The selected note is read again, since choosing a makam may have moved it.
    const int s = view->getTuning().selectedNote;
    const double b = view->getTuning().keyOffsets[(size_t) s];
    EXPECT_TRUE (view->keyPressed (K (K::upKey)));
    EXPECT_NEAR (view->getTuning().keyOffsets[(size_t) s], b + 50.0, 1e-9);
}

//==============================================================================
struct MenuEntry
{
    juce::String text;
    // The order of these fields must stay as it is: entries() fills them by position.
    bool separator = false, ticked = false, enabled = true;
    std::function<void()> action;
    // A vector of the type being defined is allowed as a member since C++17.
    std::vector<MenuEntry> sub;
};

// Copies a menu into plain values, submenus included, so tests can index the items and run their
// actions without opening a popup.
std::vector<MenuEntry> entries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> out;
    juce::PopupMenu::MenuItemIterator it (menu);

    // next() has to succeed before getItem() may be called, also for the first item.
    while (it.next())
    {
        const auto& item = it.getItem();
        // The action is copied, which lets callers pass a temporary menu and still run its actions
        // after that menu is gone.
        MenuEntry e { item.text, item.isSeparator, item.isTicked, item.isEnabled, item.action, {} };
        // Plain items have no submenu, and there the recursion ends.
        if (item.subMenu != nullptr)
            e.sub = entries (*item.subMenu);
        out.push_back (std::move (e));
    }
    return out;
}

using ViewMenu = LayoutViewTest;

TEST_F (ViewMenu, ItemsInBothLanguages)
{
    for (const char* lang : { "en", "tr" })
    {
        view->setLanguage (lang);
        const bool tr = juce::String (lang) == "tr";
        const auto items = entries (view->buildAppMenu());
        // Five items and two separators, the latter at indices 3 and 5.
        ASSERT_EQ (items.size(), 7u);

        // The empty strings hold the separators' places, so one index serves both lists.
        const juce::String texts[] = { view->uiText ("menuSite"), view->uiText ("menuHelp"), view->uiText ("menuUpdates"),
                                       {}, view->uiText ("menuAbout"), {}, view->uiText ("menuLang") };
        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_EQ (items[i].separator, i == 3 || i == 5) << i;
            if (! items[i].separator)
            {
                EXPECT_EQ (items[i].text, texts[i]) << i;
                EXPECT_TRUE (items[i].enabled);
                // The tick for the current language sits in the submenu, not on the top level.
                EXPECT_FALSE (items[i].ticked);
            }
        }
        EXPECT_EQ (items[0].text, tr ? u8 ("varnoth.example'\xc4\xb1 ziyaret et") : juce::String ("Visit varnoth.example"));
        EXPECT_EQ (items[6].text, tr ? "Dil" : "Language");

        const auto& sub = items[6].sub;
        ASSERT_EQ (sub.size(), 2u);
        EXPECT_EQ (sub[0].text, "English");
        // The literal is split before the final e because e is a hex digit and would otherwise be
        // read as part of the escape.
        EXPECT_EQ (sub[1].text, u8 ("T\xc3\xbcrk\xc3\xa7""e"));
        EXPECT_EQ (sub[0].ticked, ! tr);
        EXPECT_EQ (sub[1].ticked, tr);
    }
}

TEST_F (ViewMenu, ActionsOpenTheHomePageShowTheVersionAndSwitchLanguage)
{
    const auto items = entries (view->buildAppMenu());

    for (size_t i : { 0u, 1u, 2u })
        items[i].action();
    // All three items lead to the same page, and the fixture collects the links.
    EXPECT_EQ (links, juce::StringArray ({ "https://varnoth.example/", "https://varnoth.example/", "https://varnoth.example/" }));

    // Index 4 is the About item, after the separator at 3.
    items[4].action();
    EXPECT_EQ (view->getStatusText(), "Brisqualen 0.1.0") << "no application object in a test";
    EXPECT_FALSE (view->getStatusText().isEmpty());

    // Choosing the language already shown still runs setLanguage.
    sent.clear();
    items[6].sub[0].action();
    EXPECT_EQ (view->getLanguage(), "en");
    EXPECT_TRUE (view->isTimerRunning());
    items[6].sub[1].action();
    EXPECT_EQ (view->getLanguage(), "tr");
    EXPECT_EQ (view->uiText ("menuTip"), u8 ("Men\xc3\xbc"));

    // The actions of a menu that outlives its view do nothing.
    const auto stale = entries (view->buildAppMenu());
    // The copied actions outlive the view here. Each has to notice that it is gone, or it would
    // work on a destroyed object.
    view.reset();
    stale[0].action();
    stale[4].action();
    stale[6].sub[0].action();
    // Still the three links from before, so the stale site item opened nothing.
    EXPECT_EQ (links.size(), 3);
}

TEST_F (ViewMenu, OpensBelowTheButton)
{
    // The target area is worked out from the button's rectangle by a function of its own, so the
    // test needs no open popup. It spans x from 554 to 810 and y from 10 to 42.
    EXPECT_EQ (appMenuTargetArea (view->getLayout().menuButtonRect), juce::Rectangle<int> (806 - 252, 10, 256, 32));
}

//==============================================================================
using ViewTips = LayoutViewTest;

TEST_F (ViewTips, PaintedAreasAndCards)
{
    // Filled in by hand, as painting would leave them, because tooltips for the footer are looked
    // up in these rectangles.
    probe->painted.mtsBadgeRect = { 600, 480, 80, 28 };
    probe->painted.modeSegmentRects = { juce::Rectangle<float> (400, 480, 60, 28), { 460, 480, 60, 28 }, { 520, 480, 60, 28 } };
    probe->painted.portStatusRect = { 700, 485, 90, 20 };

    view->handleEngineMessage (makeObject ({ { "type", "mts" }, { "status", "master" }, { "clients", 2 } }));
    // The client count from the message goes into the text. The escaped bytes are a middle dot in
    // UTF-8.
    EXPECT_EQ (view->tooltipAt ({ 610, 490 }), u8 ("MTS-ESP master \xc2\xb7 2 synth(s) listening"));
    view->handleEngineMessage (makeObject ({ { "type", "mts" }, { "status", "other-master" }, { "clients", 0 } }));
    EXPECT_EQ (view->tooltipAt ({ 610, 490 }), "MTS-ESP: another app is the master");
    view->handleEngineMessage (makeObject ({ { "type", "mts" }, { "status", "unavailable" } }));
    EXPECT_EQ (view->tooltipAt ({ 610, 490 }), "MTS-ESP: not available");

    EXPECT_EQ (view->tooltipAt ({ 400, 480 }), view->uiText ("modeAutoTip"));
    // The corners are tested: the third segment covers x from 520 up to but not including 580, and
    // y from 480 up to 508. So (579, 507) is inside and x = 580 is not.
    EXPECT_EQ (view->tooltipAt ({ 579, 507 }), view->uiText ("modeMpeTip"));
    EXPECT_EQ (view->tooltipAt ({ 580, 490 }), "") << "right edge outside";
    EXPECT_EQ (view->tooltipAt (view->getLayout().langPillRects[1].getCentre()), "Interface language");
    EXPECT_EQ (view->tooltipAt (view->getLayout().menuButtonRect.getCentre()), "Menu");

    // The point lies inside the port's rectangle, so the empty text comes from the port's state,
    // not from a miss.
    EXPECT_EQ (view->tooltipAt ({ 750, 490 }), "") << "the port is fine";
    view->handleEngineMessage (makeObject ({ { "type", "port" }, { "status", "error" } }));
    EXPECT_EQ (view->tooltipAt ({ 750, 490 }), view->uiText ("portErrorTip", "Brisqualen"));

    EXPECT_EQ (view->tooltipAt (cardCentre (*view, 2)), u8 ("Hicaz \xc2\xb7 53-TET \xc2\xb7 AEU"));
    view->selectTab (1);
    // The tip follows the tab shown: card 0 is now the Arabic Rast, with that family's division
    // and name.
    EXPECT_EQ (view->tooltipAt (cardCentre (*view, 0)), u8 ("Rast \xc2\xb7 24-EDO \xc2\xb7 Arabic"));
    EXPECT_EQ (view->tooltipAt ({ view->cardRect (0).getRight() + 2.0f, 100.0f }), "") << "between cards";

    // Tonic squares, keys and bare header give an empty string, which means no tooltip.
    for (auto p : { view->getLayout().kararSquares[3].toFloat().getCentre(), keyPoint (*view, 4),
                    view->getLayout().headerArea.toFloat().getCentre().translated (-200.0f, 0.0f) })
        EXPECT_EQ (view->tooltipAt (p), "") << p.toString();
}

TEST_F (ViewTips, PresetCards)
{
    // Saved from the starting tuning, Rast on C. The next preset is saved after choosing Hicaz, so
    // the two differ in both base and tonic.
    savePresets ({ "mine" });
    view->selectMakam (2);
    savePresets ({ "second" });
    ASSERT_EQ (view->getCurrentTab(), 2);

    const auto emptyTip = u8 ("Empty \xc2\xb7 Every key 0 \xc2\xa2, tune it by hand \xc2\xb7 C");
    EXPECT_EQ (view->tooltipAt (cardCentre (*view, 0)), emptyTip);
    EXPECT_EQ (view->tooltipAt (crossCentre (*view, 0)), emptyTip) << "Empty has no cross";
    // On the cross the tip names the action, elsewhere on the same card it describes the preset.
    EXPECT_EQ (view->tooltipAt (crossCentre (*view, 1)), "Delete preset");
    EXPECT_EQ (view->tooltipAt (cardCentre (*view, 1)), u8 ("mine \xc2\xb7 Rast \xc2\xb7 C"));
    EXPECT_EQ (view->tooltipAt (cardCentre (*view, 2)), u8 ("second \xc2\xb7 Hicaz \xc2\xb7 D"));

    view->setLanguage ("tr");
    EXPECT_EQ (view->tooltipAt (cardCentre (*view, 0)), u8 ("Bo\xc5\x9f \xc2\xb7 Her tu\xc5\x9f 0 \xc2\xa2, elle akort et \xc2\xb7 Do"));
    // The preset's own name and the makam stay as they are; the tonic turns from D into Re.
    EXPECT_EQ (view->tooltipAt (cardCentre (*view, 2)), u8 ("second \xc2\xb7 Hicaz \xc2\xb7 Re"));

    // A preset whose base is empty: its name and its tonic only.
    const auto file = probe->presetsFolder.getChildFile ("bare.json");
    // Written straight into the folder with no base given, a file that saving from a makam would
    // not produce.
    ASSERT_TRUE (file.replaceWithText ("{\"type\": \"varnoth-drem-preset\", \"name\": \"bare\", \"family\": \"tr\", \"karar\": 3,"
                                       " \"cents\": [0,0,0,0,0,0,0,0,0,0,0,0]}"));
    // The list is read from the folder again, since the view had no part in writing this file.
    probe->rebuildMyPresets();
    // Empty keeps index 0, and bare is expected right after it, ahead of mine and second.
    ASSERT_EQ (view->getPresets()[1].name, "bare");
    // The missing base is left out together with its separator, so one dot remains. Karar 3 is
    // named Re sharp because the language is still Turkish.
    EXPECT_EQ (view->tooltipAt (cardCentre (*view, 1)), u8 ("bare \xc2\xb7 Re\xe2\x99\xaf"));
}
}
