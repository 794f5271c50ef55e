/*
 * Supplies the fonts of the common style and paints its controls. sharedTypefaces builds one set
 * of faces and remembers it weakly; makeFont picks from that set, and every look-and-feel holds it
 * so that repeated makeFont calls stay cheap. The first look-and-feel made on the message thread
 * also lends its regular face to JUCE's default one, and the last such one to go takes it back.
 * The drawing methods share small helpers for bounds, flags and chevrons, and ask
 * showsKeyboardFocus, backed by FocusCue, whether a focused control gets its accent outline.
 */
#include "DremLookAndFeel.h"

#include "FallbackTypeface.h"
#include "platform/FallbackFontFile.h"

#include <BrisqualenFonts.h>


using namespace juce;

//==============================================================================
namespace
{
    struct EmbeddedFace
    {
        const char* data;
        int size;
    };

    // The order must match FontStyle: buildTypefaces puts entry n into faces[n], and makeFont uses
    // the style as that index. Swapping two rows would swap two styles without any compile error.
    const EmbeddedFace embeddedFaces[4] = {
        { BrisqualenFonts::GeistRegular_ttf,    BrisqualenFonts::GeistRegular_ttfSize },
        { BrisqualenFonts::GeistMedium_ttf,     BrisqualenFonts::GeistMedium_ttfSize },
        { BrisqualenFonts::GeistSemiBold_ttf,   BrisqualenFonts::GeistSemiBold_ttfSize },
        { BrisqualenFonts::GeistMonoMedium_ttf, BrisqualenFonts::GeistMonoMedium_ttfSize },
    };

    // Reads the fallback font file first, then wraps each embedded face together with that one
    // fallback face and its coverage. Called only by sharedTypefaces, with the cache lock held.
    std::shared_ptr<tp::Typefaces> buildTypefaces()
    {
        // One fallback face for all four styles; it only draws the rare characters Geist lacks.
        Typeface::Ptr fallback;
        GlyphCoverage fallbackCoverage;
        MemoryBlock fallbackData;

        // A missing, unreadable or empty file is no error: the fallback stays null, its coverage
        // stays default-constructed, and the set is built all the same.
        if (platform::fallbackFontFile().loadFileAsData (fallbackData) && fallbackData.getSize() > 0)
        {
            fallbackCoverage = GlyphCoverage (fallbackData.getData(), fallbackData.getSize());

            // Coverage is read from the same bytes the face would be made from; when it finds no
            // characters, no fallback face is created.
            if (! fallbackCoverage.isEmpty())
                fallback = Typeface::createSystemTypefaceFor (fallbackData.getData(), fallbackData.getSize());
        }

        auto set = std::make_shared<tp::Typefaces>();

        // Wrapped even without a fallback face: the wrapper also keeps the dots of i and j
        // apart from their letters.
        for (size_t style = 0; style < set->faces.size(); ++style)
        {
            const auto& face = embeddedFaces[style];
            auto primary = Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
            set->faces[style] = new FallbackTypeface (primary, GlyphCoverage (face.data, (size_t) face.size),
                                                      fallback, fallbackCoverage);
        }

        return set;
    }

    Colour whiteAlpha (float alpha)    { return Colours::white.withAlpha (alpha); }

    /** Text and marks of a disabled control. */
    Colour disabledText()              { return palette::faint.withAlpha (0.5f); }

    // Insets by half a pixel so that a one-pixel outline, which is centred on its path, fills
    // whole pixels. A width of 100 gives 0.5 to 99.5, and the left stroke covers exactly 0 to 1. A
    // component of zero size yields a zero size, not a negative one.
    Rectangle<float> halfPixelBounds (const Component& c)
    {
        auto r = c.getLocalBounds().toFloat();
        return { r.getX() + 0.5f, r.getY() + 0.5f, jmax (0.0f, r.getWidth() - 1.0f), jmax (0.0f, r.getHeight() - 1.0f) };
    }

    // A property that was never set counts as false, so plain buttons need no setup.
    bool hasFlag (const Component& c, const char* name)
    {
        return (bool) c.getProperties().getWithDefault (name, false);
    }

    // Draws an open line from a over the tip b to c; the caller's choice of points decides which
    // way it faces.
    void strokeChevron (Graphics& g, Point<float> a, Point<float> b, Point<float> c, Colour colour)
    {
        Path p;
        p.startNewSubPath (a);
        p.lineTo (b);
        p.lineTo (c);
        g.setColour (colour);
        g.strokePath (p, PathStrokeType (1.4f, PathStrokeType::curved, PathStrokeType::rounded));
    }
}

//==============================================================================
std::shared_ptr<tp::Typefaces> sharedTypefaces()
{
    struct Cache
    {
        SpinLock lock;
        std::weak_ptr<tp::Typefaces> set;
    };

    static Cache cache;
    // Held during the build as well, so two threads that ask at once cannot build two sets; the
    // second waits and then finds the first one's. SpinLock is not re-entrant: buildTypefaces must
    // not call makeFont or sharedTypefaces, or the thread would wait for itself.
    const SpinLock::ScopedLockType hold (cache.lock);

    // Turns the weak reference into an owning one in a single step, so the set cannot vanish
    // between the check and the return.
    if (auto live = cache.set.lock())
        return live;

    auto fresh = buildTypefaces();
    // Only the weak reference stays behind. Once the last holder lets go, the next call parses the
    // fonts again.
    cache.set = fresh;
    return fresh;
}

Font makeFont (float height, int style)
{
    // Clamped: an index past the array would read beyond it.
    const auto index = (size_t) jlimit ((int) Regular, (int) Mono, style);
    // When nobody else holds the set, this temporary pointer is its only owner: the set is built,
    // one face is taken by the font, and the rest goes at the end of the statement.
    return Font (sharedTypefaces()->faces[index]).withHeight (height);
}

//==============================================================================
namespace
{
    /** JUCE resolves every font that names no face of its own (Font (height), as JUCE's own
        tables, table headers and alert windows make them) through the process's default
        look-and-feel, never through the component's. While any DremLookAndFeel lives, that
        default takes Geist Regular from the shared faces as its sans-serif face. The default
        itself is left in place: replacing it makes JUCE restyle every window at once, also a
        window whose content is being destroyed.
    */
    struct DefaultFacesUse
    {
        // Counts the look-and-feels for which useDefaultFaces returned true. The default
        // look-and-feel is touched only when this leaves zero and when it returns there.
        int users = 0;
        // The look-and-feel that was actually changed, which need not be the default any more at
        // release time. The reference turns null if that object is deleted first.
        WeakReference<LookAndFeel> target;
    };

    DefaultFacesUse& defaultFacesUse()
    {
        static DefaultFacesUse use;
        return use;
    }

    /** Message thread only, as JUCE's default look-and-feel lives there; false elsewhere. */
    bool useDefaultFaces (const tp::Typefaces& faces)
    {
        // Also false when no message manager exists, and the check does not create one. A false
        // result means nothing was counted, so the caller must not release.
        if (! MessageManager::existsAndIsLockedByCurrentThread())
            return false;

        auto& use = defaultFacesUse();

        // Only the step from 0 to 1 installs the face. A second look-and-feel just raises the
        // count to 2, as it shares the same set.
        if (use.users++ == 0)
        {
            use.target = &LookAndFeel::getDefaultLookAndFeel();
            use.target->setDefaultSansSerifTypeface (faces.faces[Regular]);
        }

        return true;
    }

    // The counterpart of a useDefaultFaces call that returned true, to be called once for each.
    // With two users the first release only lowers the count to 1; the second removes the face.
    void releaseDefaultFaces()
    {
        auto& use = defaultFacesUse();

        if (--use.users == 0)
        {
            if (auto* lf = use.target.get())
                lf->setDefaultSansSerifTypeface (nullptr);

            use.target = nullptr; // a weak reference would stop JUCE's default from going at shutdown
        }
    }
}

// typefaces is declared before usesDefaultFaces and so is initialised first; useDefaultFaces
// dereferences it, so the order of the two members in the class matters.
DremLookAndFeel::DremLookAndFeel()
    : typefaces (sharedTypefaces()),
      usesDefaultFaces (useDefaultFaces (*typefaces))
{
    setDefaultSansSerifTypeface (typefaces->faces[Regular]);

    setColour (TextButton::textColourOffId, palette::text);
    setColour (TextButton::textColourOnId, palette::text);
    setColour (ComboBox::textColourId, palette::text);
    setColour (ComboBox::arrowColourId, palette::muted);
    // JUCE makes a menu window opaque when this colour is opaque. Transparent keeps the margin
    // around the card see-through for its shadow where translucent windows are available;
    // drawMenuBackground paints the real surface.
    setColour (PopupMenu::backgroundColourId, Colours::transparentBlack);
    setColour (PopupMenu::textColourId, palette::text);
    setColour (PopupMenu::highlightedBackgroundColourId, whiteAlpha (0.06f));
    setColour (PopupMenu::highlightedTextColourId, palette::text);
    setColour (TextEditor::textColourId, palette::text);
    setColour (TextEditor::highlightColourId, palette::accent.withAlpha (0.35f));
    setColour (TextEditor::highlightedTextColourId, palette::text);
    setColour (CaretComponent::caretColourId, palette::accentHi);
    setColour (TextEditor::focusedOutlineColourId, palette::accent);
    setColour (TextEditor::outlineColourId, palette::lineFaint);
    setColour (TextEditor::backgroundColourId, palette::well);
    setColour (Label::textColourId, palette::text);
    setColour (TooltipWindow::textColourId, palette::text);
    setColour (ScrollBar::thumbColourId, whiteAlpha (0.20f));
}

//==============================================================================
// Where the focus came from is known only to the component that gained it. What a click
// leaves behind can be seen from outside: the last component pressed (told synchronously to
// the desktop's mouse listeners, before anything is painted). A focus that lies on it, or on
// a parent that took the focus for it, came from that click; any later focus change to
// another component (Tab, or the program moving it) forgets the click.
struct DremLookAndFeel::FocusCue final : private MouseListener, private FocusChangeListener
{
    FocusCue()
    {
        Desktop::getInstance().addGlobalMouseListener (this);
        Desktop::getInstance().addFocusChangeListener (this);
    }

    ~FocusCue() override
    {
        // Owners go long before JUCE shuts down; after that there is nothing to leave.
        if (MessageManager::getInstanceWithoutCreating() != nullptr)
        {
            Desktop::getInstance().removeGlobalMouseListener (this);
            Desktop::getInstance().removeFocusChangeListener (this);
        }
    }

    // The press often lands on a child, such as the label inside a combo box, while the parent
    // takes the focus, so ancestors of the pressed component count too. If that component has been
    // deleted, the safe pointer is null and the answer is false.
    bool fromClick (const Component& c) const
    {
        return pressed != nullptr && (pressed.getComponent() == &c || c.isParentOf (pressed.getComponent()));
    }

    void mouseDown (const MouseEvent& e) override
    {
        // The component that really received the press, which is what fromClick compares.
        pressed = e.originalComponent;
    }

    void globalFocusChanged (Component* focused) override
    {
        // Click A and the focus on A keeps the press. Tab to B forgets it, so a Tab back to A
        // shows the outline although A was once clicked. Losing the focus altogether forgets it as
        // well.
        if (focused == nullptr || ! fromClick (*focused))
            pressed = nullptr;
    }

    Component::SafePointer<Component> pressed;
};

// The cue goes first, which unregisters its desktop listeners. The default look-and-feel then
// gives up its face if this object was counted, and the hold on the shared set is dropped last.
DremLookAndFeel::~DremLookAndFeel()
{
    focusCue.reset();
    if (usesDefaultFaces)
        releaseDefaultFaces();

    typefaces.reset();
}

// Only the component's own focus counts, not that of a child. The cue is made here and not in the
// constructor, which may run off the message thread, where desktop listeners must not be added.
// Components without focus return before it is needed.
bool DremLookAndFeel::showsKeyboardFocus (const Component& c) const
{
    if (! c.hasKeyboardFocus (false))
        return false;
    if (focusCue == nullptr)
        focusCue = std::make_unique<FocusCue>();
    return ! focusCue->fromClick (c);
}

std::unique_ptr<DropShadower> DremLookAndFeel::createDropShadowerForComponent (Component&)
{
    return {};
}

//==============================================================================
void DremLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour&,
                                            bool highlighted, bool down)
{
    auto r = halfPixelBounds (button);
    auto corner = 8.0f;

    // The largest centred square with half its side as corner radius becomes a circle: a 100 x 30
    // button has bounds of 99 x 29, a side of 29 and a radius of 14.5.
    if (hasFlag (button, "glyph"))
    {
        const auto side = jmin (r.getWidth(), r.getHeight());
        r = r.withSizeKeepingCentre (side, side);
        corner = side * 0.5f;
    }

    const bool enabled = button.isEnabled();
    // The first match wins: pressed, then toggled on, then hovered. The fill of a toggled button
    // does not depend on its being enabled; the hover fill does.
    const float fill = down ? 0.10f
                     : button.getToggleState() ? 0.08f
                     : (highlighted && enabled) ? 0.05f
                     : 0.0f;

    if (fill > 0.0f)
    {
        g.setColour (whiteAlpha (fill));
        g.fillRoundedRectangle (r, corner);
    }

    // The focus outline takes the place of the normal one and is tested before "quiet", so a quiet
    // button shows an outline only while it has keyboard focus.
    if (enabled && showsKeyboardFocus (button))
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (r, corner, 1.0f);
    }
    else if (! hasFlag (button, "quiet"))
    {
        g.setColour (! enabled ? palette::lineFaint
                     : highlighted ? whiteAlpha (0.22f)
                     : palette::line);
        g.drawRoundedRectangle (r, corner, 1.0f);
    }
}

Font DremLookAndFeel::getTextButtonFont (TextButton&, int)
{
    return makeFont (13.0f, Medium);
}

void DremLookAndFeel::drawButtonText (Graphics& g, TextButton& button, bool highlighted, bool down)
{
    g.setFont (hasFlag (button, "glyph") ? makeFont (17.0f, Regular)
                                         : getTextButtonFont (button, button.getHeight()));

    if (! button.isEnabled())
        g.setColour (disabledText());
    else if (hasFlag (button, "quiet") && ! highlighted && ! down)
        g.setColour (palette::muted);
    else
        g.setColour (palette::text);

    const auto b = button.getLocalBounds();
    g.drawFittedText (button.getButtonText(),
                      { b.getX() + 8, b.getY(), jmax (b.getWidth() - 16, 0), jmax (b.getHeight(), 0) },
                      Justification::centred, 1);
}

void DremLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool highlighted, bool)
{
    const auto b = button.getLocalBounds().toFloat();
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    const bool on = button.getToggleState();

    g.setColour (on ? palette::text.withAlpha (highlighted ? 1.0f : 0.88f)
                    : whiteAlpha (highlighted ? 0.16f : 0.11f));
    // The track runs from x + 1 to x + 29. The 12-pixel knob starts at x + 3 when off and x + 15
    // when on, which leaves 2 pixels to the track's end either way. The text begins at x + 38,
    // clear of the track.
    g.fillRoundedRectangle ({ x + 1.0f, y + h * 0.5f - 8.0f, 28.0f, 16.0f }, 8.0f);

    g.setColour (on ? palette::bg : palette::muted);
    g.fillEllipse ({ x + (on ? 15.0f : 3.0f), y + h * 0.5f - 6.0f, 12.0f, 12.0f });

    g.setColour (on || highlighted ? palette::text : palette::muted);
    g.setFont (makeFont (12.0f, Medium));
    g.drawFittedText (button.getButtonText(),
                      Rectangle<float> (x + 38.0f, y, jmax (w - 38.0f, 0.0f), h).toNearestInt(),
                      Justification::centredLeft, 1, 0.92f);

    if (button.isEnabled() && showsKeyboardFocus (button))
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (halfPixelBounds (button), 8.0f, 1.0f);
    }
}

//==============================================================================
void DremLookAndFeel::fillTextEditorBackground (Graphics& g, int width, int height, TextEditor&)
{
    g.setColour (palette::well);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);
}

void DremLookAndFeel::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& editor)
{
    // Unlike buttons, an editor shows the accent however the focus arrived, a click included, and
    // also when a child of it has the focus.
    g.setColour (editor.hasKeyboardFocus (true) ? palette::accent : palette::lineFaint);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) jmax (width - 1, 0), (float) jmax (height - 1, 0), 8.0f, 1.0f);
}

//==============================================================================
void DremLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    drawMenuBackground (g, width, height, Desktop::canUseSemiTransparentWindows());
}

// Takes the window system's ability as a parameter, so both looks can be drawn on any machine;
// drawPopupMenuBackground passes the real answer.
void DremLookAndFeel::drawMenuBackground (Graphics& g, int width, int height, bool translucentWindows)
{
    if (! translucentWindows)
    {
        // The menu window is opaque: whatever stays unpainted would show black.
        g.fillAll (palette::cardHi);
        g.setColour (palette::lineFaint);
        g.drawRect (0, 0, width, height, 1);
        return;
    }

    Path card;
    card.addRoundedRectangle (4.0f, 4.0f, (float) jmax (width - 8, 0), (float) jmax (height - 8, 0), 10.0f);

    // Drawn before the card is filled, so the card covers the inner part of the shadow and only
    // the rim in the margin remains.
    DropShadow (Colour (0x80000000), 8, { 0, 3 }).drawForPath (g, card);
    g.setColour (palette::cardHi);
    g.fillPath (card);
    g.setColour (palette::lineFaint);
    g.strokePath (card, PathStrokeType (1.0f));
}

int DremLookAndFeel::getPopupMenuBorderSize()
{
    // The card starts 4 pixels inside the window, so a border of 8 leaves another 4 between its
    // top edge and the first row. Change it together with the card's inset in drawMenuBackground.
    return 8;
}

void DremLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area,
                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                         bool hasSubMenu, const String& text, const String& shortcutKeyText,
                                         const Drawable* icon, const Colour*)
{
    if (isSeparator)
    {
        g.setColour (palette::lineFaint);
        // With the 9-pixel height from getIdealPopupMenuItemSize the line lies at offset (9 - 1) /
        // 2 = 4, with 4 pixels free above and below.
        g.fillRect (area.getX() + 10, area.getY() + (area.getHeight() - 1) / 2, jmax (area.getWidth() - 20, 0), 1);
        return;
    }

    // The inset keeps the highlights of neighbouring rows 2 pixels apart. The text keeps 24 pixels
    // free on both sides of r: the tick dot sits in the left gutter, the submenu chevron or icon
    // in the right one.
    const auto r = area.reduced (2, 1);
    const auto cy = r.getY() + r.getHeight() / 2;
    const auto right = (float) r.getRight();

    if (isHighlighted && isActive)
    {
        g.setColour (whiteAlpha (0.07f));
        g.fillRoundedRectangle (r.toFloat(), 6.0f);
    }

    if (isTicked)
    {
        g.setColour (palette::text);
        g.fillEllipse ((float) r.getX() + 10.0f, (float) cy - 2.5f, 5.0f, 5.0f);
    }

    if (hasSubMenu)
        strokeChevron (g, { right - 15.75f, (float) cy - 3.5f }, { right - 12.25f, (float) cy },
                       { right - 15.75f, (float) cy + 3.5f }, palette::muted);

    if (icon != nullptr)
        icon->drawWithin (g, { right - 20.0f, (float) cy - 5.0f, 8.0f, 10.0f }, RectanglePlacement::centred, 1.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (palette::faint);
        g.setFont (makeFont (12.0f, Regular));
        g.drawText (shortcutKeyText, r.withTrimmedRight (16), Justification::centredRight, true);
    }

    g.setColour (! isActive ? palette::faint
                 : (isHighlighted || isTicked) ? palette::text
                 : palette::text.withAlpha (0.86f));
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, r.reduced (24, 0), Justification::centredLeft, 1);
}

Font DremLookAndFeel::getPopupMenuFont()
{
    return makeFont (13.0f, Regular);
}

void DremLookAndFeel::getIdealPopupMenuItemSize (const String& text, bool isSeparator, int,
                                                 int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 40;
        idealHeight = 9;
        return;
    }

    // The 64 covers the insets of drawPopupMenuItem, 2 x 2 for the row and 2 x 24 for the gutters,
    // plus 12 spare, which also absorbs the fraction lost in the cast. A text 100.7 wide gives
    // 164, of which 112 remain for it. Raise this if the gutters grow.
    idealWidth = (int) getPopupMenuFont().getStringWidthFloat (text) + 64;
    idealHeight = 30;
}

//==============================================================================
void DremLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool isButtonDown,
                                    int, int, int, int, ComboBox& box)
{
    // Disabled as a button is: no hover, the faint outline, a dimmed arrow.
    const bool enabled = box.isEnabled();
    // Children count as well: the label covers most of the box, and without them the hover would
    // end as soon as the mouse moved onto the text.
    const bool hovered = enabled && box.isMouseOver (true);
    const bool down = enabled && isButtonDown;
    const Rectangle<float> r (0.5f, 0.5f, (float) jmax (width - 1, 0), (float) jmax (height - 1, 0));

    if (down || hovered)
    {
        g.setColour (whiteAlpha (down ? 0.08f : 0.04f));
        g.fillRoundedRectangle (r, 8.0f);
    }

    // Disabled comes first, then keyboard focus, then hover, so a focused box keeps its accent
    // under the mouse.
    g.setColour (! enabled ? palette::lineFaint
                 : showsKeyboardFocus (box) ? palette::accent
                 : hovered ? whiteAlpha (0.22f)
                 : palette::line);
    g.drawRoundedRectangle (r, 8.0f, 1.0f);

    const auto w = (float) width, cy = (float) height * 0.5f;
    strokeChevron (g, { w - 19.5f, cy - 1.75f }, { w - 16.0f, cy + 1.75f }, { w - 12.5f, cy - 1.75f },
                   ! enabled ? disabledText() : hovered ? palette::text : palette::muted);
}

Font DremLookAndFeel::getComboBoxFont (ComboBox&)
{
    return makeFont (12.5f, Medium);
}

void DremLookAndFeel::positionComboBoxText (ComboBox& box, Label& label)
{
    // The label ends at width - 22, short of the arrow that drawComboBox starts at width - 19.5;
    // the two methods must change together. The pixel above and below leaves the outline
    // uncovered.
    label.setBounds (10, 1, jmax (box.getWidth() - 32, 0), jmax (box.getHeight() - 2, 0));
    label.setFont (getComboBoxFont (box));
}

void DremLookAndFeel::drawLabel (Graphics& g, Label& label)
{
    // The box's text is its label child, which JUCE only dims to half of its own colour.
    auto* box = dynamic_cast<ComboBox*> (label.getParentComponent());

    // Labels outside a combo box, labels of enabled boxes and labels being edited go to V4
    // unchanged. Only the text of a disabled box is drawn below.
    if (box == nullptr || box->isEnabled() || label.isBeingEdited())
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (Label::backgroundColourId));

    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.setColour (disabledText());
    g.setFont (font);
    // As many lines as fit, but at least one: a 28-pixel area with a 12.5-pixel font gives 2, and
    // an area lower than one line still gives 1.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
}

//==============================================================================
void DremLookAndFeel::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    g.fillAll (palette::cardHi);
    g.setColour (palette::lineFaint);
    g.drawRect (0, 0, width, height, 1);

    g.setColour (palette::text);
    g.setFont (makeFont (12.0f, Regular));
    // This class does not override the tooltip's size, so the text has to fit the bounds it is
    // given: up to three lines, squeezed or cut short if need be.
    g.drawFittedText (text, { 8, 3, jmax (width - 16, 0), jmax (height - 6, 0) }, Justification::centredLeft, 3);
}
