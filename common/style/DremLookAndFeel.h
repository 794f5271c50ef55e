#pragma once

// The common visual style of both deliverables: the palette, the four embedded Geist faces,
// makeFont and the look-and-feel.
//
//     DremLookAndFeel lookAndFeel;                  // one per view or editor
//     setLookAndFeel (&lookAndFeel);
//     g.setColour (palette::accent);
//     g.setFont (makeFont (13.0f, Medium));
//     g.drawText (juce::String::fromUTF8 ("C\xe2\x99\xaf"), area, juce::Justification::centred);
//
// The Geist faces lack some characters ("♯" among them); the typefaces makeFont hands out
// draw those from a fallback face (see FallbackTypeface.h), so any text may be drawn with them.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

//==============================================================================
/** The 22 colours of the common style (ARGB). */
namespace palette
{
    const juce::Colour accent        { 0xffc9a46a };  // gold accent
    const juce::Colour accentHi      { 0xffe0c58f };  // light gold
    const juce::Colour accentLo      { 0xff7a5a2a };  // dark gold
    const juce::Colour bg            { 0xff121110 };  // view background
    const juce::Colour card          { 0xff1a1917 };  // card surface
    const juce::Colour cardHi        { 0xff24221f };  // raised surface
    const juce::Colour error         { 0xffd88a76 };  // warm red, error status
    const juce::Colour faint         { 0xff87837b };  // dim text
    const juce::Colour hint          { 0xff5f5b54 };  // dimmest text and marks
    const juce::Colour ink           { 0xfff4f4f2 };  // brand-mark ink
    const juce::Colour inset         { 0xff1d1c19 };  // recessed area
    const juce::Colour keyBlack      { 0xff2b2925 };  // black key, top
    const juce::Colour keyBlackShade { 0xff1b1a17 };  // black key, bottom
    const juce::Colour keyWhite      { 0xffefece5 };  // white key, top
    const juce::Colour keyWhiteShade { 0xffdedad1 };  // white key, bottom
    const juce::Colour line          { 0x26ffffff };  // white 15 %, outlines
    const juce::Colour lineFaint     { 0x14ffffff };  // white 8 %, faint outlines
    const juce::Colour muted         { 0xffaaa69d };  // secondary text
    const juce::Colour ok            { 0xff8fb79a };  // green, ready status
    const juce::Colour star          { 0xff8fa9d4 };  // brand-mark sparkle
    const juce::Colour text          { 0xfff2f0eb };  // primary text
    const juce::Colour well          { 0xff0c0b0a };  // darkest
}

/** The font styles of makeFont: the index into tp::Typefaces::faces. */
enum FontStyle : int
{
    Regular  = 0,   // Geist Regular
    Medium   = 1,   // Geist Medium
    SemiBold = 2,   // Geist SemiBold
    Mono     = 3    // Geist Mono Medium
};

//==============================================================================
namespace tp
{
    /** The four typefaces made from the embedded Geist data, indexed by font style. Each face
        draws the characters Geist lacks from a fallback face when one is installed.
        Destroying the set releases its references; a face lives on while a Font uses it.
    */
    struct Typefaces
    {
        std::array<juce::Typeface::Ptr, 4> faces;
    };
}

/** The live set of typefaces if anyone in the process holds one, else a newly built set
    (about 530 KB of font data parsed). The cache keeps only a weak reference, so the set
    lives as long as some caller holds the returned pointer. Any thread.
*/
std::shared_ptr<tp::Typefaces> sharedTypefaces();

/** A font of the given height in pixels and style (Regular .. Mono, that is 0..3),
    from the shared typefaces. Keeps no reference to the set beyond the call; the font itself
    keeps its typeface alive. A style outside 0..3 is clamped. Any thread.
*/
juce::Font makeFont (float height, int style);

//==============================================================================
/**
    The common look-and-feel: Geist as the default sans-serif face, the palette's colours, and
    its own drawing of buttons, toggles, combo boxes, text editors, popup menus and tooltips.

    Two button properties steer the button drawing: "glyph" (true: a circular icon button)
    and "quiet" (true: a flat button without outline).

    A button, toggle or combo box that has the keyboard focus shows it with the accent outline
    that a focused text editor has, but only when the focus did not come from a click on it
    (Tab, or a click elsewhere followed by Tab), so a mouse user sees no outline.

    Disabled buttons and combo boxes ignore the hover and take the faint outline, and their
    text (and a combo box's arrow) is drawn faint at 50 %.

    Holds the shared typefaces for its whole life, so every makeFont call in the process
    finds the same set while a look-and-feel exists. Drawing runs on the message thread.
    While one made on the message thread lives, fonts that name no face (Font (height), as
    JUCE's own tables, headers and alert windows draw) are drawn with the shared Geist Regular.

    Components of this look-and-feel get no DropShadower; popup menus draw their own shadow
    where the window system can show translucent windows, and fill their whole area where it
    cannot (opaque menu windows would otherwise show black corners).
*/
class DremLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DremLookAndFeel();
    ~DremLookAndFeel() override;

    //==============================================================================
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    //==============================================================================
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    //==============================================================================
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

    /** The menu background as drawPopupMenuBackground draws it, for a window system that can
        (true: rounded card 4 px inside the window, with its shadow) or cannot (false: the
        whole area filled) show translucent windows.
    */
    static void drawMenuBackground (juce::Graphics&, int width, int height, bool translucentWindows);

    //==============================================================================
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    /** V4's label, except the text of a disabled combo box: faint at 50 %, as on a
        disabled button.
    */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    //==============================================================================
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    /** True when the component has the keyboard focus and did not get it from a click on it
        or inside it. Message thread.
    */
    bool showsKeyboardFocus (const juce::Component&) const;

private:
    std::shared_ptr<tp::Typefaces> typefaces;
    bool usesDefaultFaces;   // made on the message thread: fonts naming no face get ours

    struct FocusCue;
    mutable std::unique_ptr<FocusCue> focusCue;   // made on the first question, on the message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DremLookAndFeel)
};
