// The editor's layout and painting: header, cards, captions and hints.
#include "Brand.h"
#include "DremHostEditor.h"
#include "DremHostProcessor.h"
#include "ProductInfo.h"
#include "platform/UpperCase.h"

namespace
{
using Rect = juce::Rectangle<int>;

/** Takes up to w pixels off the right of row (what is left stays in row). */
Rect takeRight (Rect& row, int w) { return row.removeFromRight (juce::jmin (row.getWidth(), w)); }
// Asking for more than is left gives the remainder, down to zero width, so in a narrow window the
// later controls shrink to nothing and never overlap the earlier ones.
Rect takeLeft (Rect& row, int w) { return row.removeFromLeft (juce::jmin (row.getWidth(), w)); }

/** The union of two cards, or the one that is not empty. */
Rect unionOf (Rect a, Rect b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a.getUnion (b);
}
}

//==============================================================================
HostEditorLayout HostEditorLayout::compute (int width, int height)
{
    // Works from the two sizes alone. Height is handed out from top to bottom and width row by
    // row, each part getting at most what remains, so the cards and rows never get a negative
    // size, however small the window.
    HostEditorLayout l;
    const int w = juce::jmax (0, width), h = juce::jmax (0, height);
    const int hh = juce::jmin (h, 64);
    int rest = h - hh;
    // The cards keep a 24 pixel margin on both sides: 800 wide gives cw = 752.
    const int cw = juce::jmax (0, w - 48), cx = 24;

    // Language buttons, centred in the right-most 92 pixels of the header.
    const int aw = juce::jmin (cw, 92), ax = cx + cw - aw;
    // Below 92 pixels of room the offset turns negative, so the pair stays centred on its strip
    // and hangs over both ends equally. At 800 x 470 the strip starts at 684 and top is 19; 44 + 4
    // + 44 fills the 92.
    const int left = ax + (aw - 92) / 2, top = (hh - 26) / 2;
    l.enButton = { left, top, 44, 26 };
    l.trButton = { left + 48, top, 44, 26 };

    // Grants what is wanted or what is left, and counts it off. All cards in full need 64 + 84 +
    // 10 + 224 + 10 + 78 = 470 pixels. At 300, rest starts at 236: the synth card gets 84, the gap
    // 10, the tuning card the last 142, and the voices card is 0 high at the bottom edge.
    auto take = [&rest] (int want) { const int v = juce::jmin (rest, want); rest -= v; return v; };
    int y = hh;
    l.synthCard = { cx, y, cw, take (84) };
    // Gaps go through take as well; a fixed 10 here would push the next card past the bottom of a
    // short window.
    y += l.synthCard.getHeight() + take (10);
    l.tuningCard = { cx, y, cw, take (224) };
    y += l.tuningCard.getHeight() + take (10);
    l.voicesCard = { cx, y, cw, take (78) };

    const int iw = juce::jmax (0, cw - 36), ix = cx + 18;

    // Synth row, from the right.
    {
        const auto& c = l.synthCard;
        // 36 pixels above the row hold the caption and 14 stay free below, so the full 84 pixel
        // card has a 34 pixel row.
        Rect row (ix, c.getY() + 36, iw, c.getHeight() > 36 ? juce::jmax (0, c.getHeight() - 50) : 0);
        // The order decides who loses width first: sync is served first, the synth chooser last.
        // What is left of the chooser is where drawControlCards writes the synth's name.
        l.syncButton = takeRight (row, 110);
        takeRight (row, 8);
        l.editorButton = takeRight (row, 84);
        takeRight (row, 8);
        l.chooseSynthButton = takeRight (row, 100);
    }

    // Tuning row from the left, the keys under it.
    {
        const auto& c = l.tuningCard;
        // r counts down the height below the caption. In the full card: 224 - 36 = 188, less the
        // 34 row and the 12 gap leaves 142, and the keys get 126 above a 16 pixel bottom margin.
        int r = juce::jmax (0, c.getHeight() - 36);
        const int rh = juce::jmin (r, 34);
        r -= rh;
        const int y0 = c.getY() + 36;
        Rect row (ix, y0, iw, rh);
        l.makamBox = takeLeft (row, 200);
        takeLeft (row, 8);
        l.kararBox = takeLeft (row, 84);
        takeLeft (row, 8);
        l.loadSclButton = takeLeft (row, 110);
        const int g = juce::jmin (r, 12);
        r -= g;
        l.keys = { ix, y0 + rh + g, iw, juce::jmax (0, r - 16) };
    }

    // Voices row from the left, the toggle at its right end.
    {
        const auto& c = l.voicesCard;
        Rect row (ix, c.getY() + 34, iw, c.getHeight() > 34 ? juce::jmax (0, c.getHeight() - 46) : 0);
        l.voicesBox = takeLeft (row, 76);
        takeLeft (row, 8);
        l.bendBox = takeLeft (row, 92);
        takeLeft (row, 8);
        l.calibrateButton = takeLeft (row, 140);
        // Comes out of what the left-hand controls leave. They use 324 pixels with their gaps, so
        // below 494 the toggle is the first to narrow.
        l.mtsMasterToggle = takeRight (row, 170);
    }

    // Plug-in list mode: one card over the place of all three.
    {
        // The tuning card lies between these two, so their union covers it too: 406 pixels high at
        // full size.
        const auto r = unionOf (l.synthCard, l.voicesCard);
        l.listCard = r;
        const int riw = juce::jmax (0, r.getWidth() - 36);
        const int ih = r.getHeight() > 36 ? juce::jmax (0, r.getHeight() - 50) : 0;
        Rect inner (r.getX() + 18, r.getY() + 36, riw, ih);
        // The buttons are cut off the bottom before the list is sized, so in a short card the list
        // gives way first.
        auto row = inner.removeFromBottom (juce::jmin (ih, 32));
        l.closeButton = takeRight (row, 90);
        takeRight (row, 8);
        l.loadButton = takeRight (row, 90);
        l.scanButton = takeLeft (row, 110);
        const int ih2 = inner.getHeight();
        // Ends 10 pixels above the buttons. At full size: 406 - 50 = 356, less 32 and 10 leaves
        // 314 for the list.
        l.pluginList = { r.getX() + 18, r.getY() + 36, riw, ih2 - juce::jmin (ih2, 10) };
    }

    return l;
}

void DremHostEditor::resized()
{
    // The cards are kept as members because the painting code needs them between calls. The
    // controls of both modes get their bounds here, whichever mode is showing.
    const auto l = HostEditorLayout::compute (getWidth(), getHeight());
    synthCard = l.synthCard;
    tuningCard = l.tuningCard;
    voicesCard = l.voicesCard;

    enButton.setBounds (l.enButton);
    trButton.setBounds (l.trButton);
    chooseSynthButton.setBounds (l.chooseSynthButton);
    editorButton.setBounds (l.editorButton);
    syncButton.setBounds (l.syncButton);
    makamBox.setBounds (l.makamBox);
    kararBox.setBounds (l.kararBox);
    loadSclButton.setBounds (l.loadSclButton);
    keys.setBounds (l.keys);
    voicesBox.setBounds (l.voicesBox);
    bendBox.setBounds (l.bendBox);
    calibrateButton.setBounds (l.calibrateButton);
    mtsMasterToggle.setBounds (l.mtsMasterToggle);
    scanButton.setBounds (l.scanButton);
    loadButton.setBounds (l.loadButton);
    closeButton.setBounds (l.closeButton);

    // The list can be absent. One created after this call has no bounds from here until it is
    // given them or resized() runs again.
    if (pluginList != nullptr)
        pluginList->setBounds (l.pluginList);
}

//==============================================================================
void drawCard (juce::Graphics& g, juce::Rectangle<int> c)
{
    g.setColour (palette::card);
    g.fillRoundedRectangle (c.toFloat(), 16.0f);
    g.setColour (palette::lineFaint);
    // A 1 pixel line is centred on its path, so the half-pixel inset puts it on whole pixels and
    // inside the card. The jmax keeps an empty card from giving a negative size.
    g.drawRoundedRectangle ((float) c.getX() + 0.5f, (float) c.getY() + 0.5f,
                            (float) juce::jmax (0, c.getWidth() - 1), (float) juce::jmax (0, c.getHeight() - 1),
                            16.0f, 1.0f);
}

void drawCardCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (palette::faint);
    g.setFont (makeFont (11.0f, Medium));
    // Not juce::String::toUpperCase: towupper leaves ç, ğ, ı, ü in lower case on Linux.
    g.drawText (juce::String::fromUTF8 (platform::toUpperCase (text.toStdString()).c_str()), area,
                juce::Justification::topLeft, true);
}

void DremHostEditor::paint (juce::Graphics& g)
{
    g.fillAll (palette::bg);
    drawHeader (g);

    // List mode replaces the three cards, so their captions and hints must not be painted: hence
    // the early return.
    if (pluginList != nullptr && pluginList->isVisible())
    {
        // Must stay the same rectangle as listCard in compute, which places the list and its
        // buttons inside it.
        drawCard (g, unionOf (synthCard, voicesCard));
        drawCardCaption (g, synthCard.reduced (18, 14),
                         pickText ("Choose synth · VST3 instruments only", "Synth seç · yalnızca VST3 enstrümanlar"));
        return;
    }

    drawControlCards (g);
}

void DremHostEditor::drawHeader (juce::Graphics& g)
{
    // The 48 and 24 repeat the margins in compute, so a change there belongs here too.
    const int cw = juce::jmax (0, getWidth() - 48);
    const int titleW = juce::jmin (cw, 240), restW = cw - titleW;

    drawAppLogo (g, { 19.0f, 15.0f, 34.0f, 34.0f }, false);

    g.setColour (palette::text);
    g.setFont (makeFont (17.0f, SemiBold));
    // Bottom-aligned to y = 34, just above the company name that starts at 35.5. Both texts end at
    // 24 + titleW, where the status begins.
    g.drawText (hostProductName, juce::Rectangle<int> (60, 0, juce::jmax (0, titleW - 36), 34),
                juce::Justification::bottomLeft, true);

    drawBrandMark (g, { 59.0f, 37.0f, 12.0f, 12.0f });

    g.setColour (palette::faint);
    g.setFont (makeFont (11.0f, Regular));
    g.drawText (companyName, juce::Rectangle<float> (74.0f, 35.5f, (float) juce::jmax (0, titleW - 50), 15.0f),
                juce::Justification::centredLeft, true);

    g.setColour (palette::muted);
    g.setFont (makeFont (12.0f, Regular));
    // The 108 keeps the status clear of the language buttons: 92 for them and 16 between. At 800
    // wide it runs from 264 to 668, and the buttons start at 684.
    g.drawFittedText (processor.status, { 24 + titleW, 0, restW - juce::jmin (restW, 108), 64 },
                      juce::Justification::centredRight, 2);
}

void DremHostEditor::drawControlCards (juce::Graphics& g)
{
    // Synth card: the chosen synth's name and maker, or how to pick one.
    drawCard (g, synthCard);
    drawCardCaption (g, synthCard.reduced (18, 14), "Synth");

    // Read from the button itself, so resized() must have placed it before this is right.
    const int b = chooseSynthButton.getX();
    // With no room left of the button the box starts 12 pixels before it with zero width. At 800
    // wide the button is at 448 and the name gets 42 to 436.
    const int nx = juce::jmin (synthCard.getX() + 18, b - 12);
    const juce::Rectangle<int> name (nx, synthCard.getY() + 32, juce::jmax (0, b - 12 - (synthCard.getX() + 18)),
                                     synthCard.getHeight() > 32 ? juce::jmax (0, synthCard.getHeight() - 44) : 0);

    if (const auto& d = processor.synthDescription)
    {
        g.setColour (palette::text);
        g.setFont (makeFont (16.0f, Medium));
        g.drawFittedText (d->name + "  ", name, juce::Justification::centredLeft, 1);
        g.setColour (palette::faint);
        g.setFont (makeFont (11.5f, Regular));
        g.drawFittedText (d->manufacturerName, name, juce::Justification::centredRight, 1);
    }
    else
    {
        g.setColour (palette::muted);
        g.setFont (makeFont (13.0f, Regular));
        g.drawFittedText (pickText ("FL's own synths can't be loaded; pick a VST3", "FL'in kendi synth'leri yüklenemez; VST3 seçin"),
                          name, juce::Justification::centredLeft, 2);
    }

    // Tuning card, with a hint when the keys do not follow the makam boxes.
    drawCard (g, tuningCard);
    drawCardCaption (g, tuningCard.reduced (18, 14), pickText ("Tuning · makam and karar", "Akort · makam ve karar"));

    // Following the master comes first, since the local choice is then not what the keys show. A
    // negative makamIndex means a Scala scale is in force; with a built-in makam the hint stays
    // empty.
    juce::String hint;
    if (processor.followingMaster.load())
        hint = pickText ("Following the Brisqualen app: set makams and cents there",
                         "Brisqualen uygulamasını izliyor: makam ve cent ayarını orada yapın");
    else if (processor.makamIndex < 0)
        hint = pickText ("Scala: the karar key plays degree 1, each next key the next degree",
                         "Scala: karar tuşu 1. derece, sonraki tuşlar sıradaki dereceler");

    if (hint.isNotEmpty())
    {
        g.setColour (palette::faint);
        g.setFont (makeFont (11.0f, Regular));
        // Shares the caption's line, at its right end.
        g.drawText (hint, tuningCard.reduced (18, 14), juce::Justification::topRight, true);
    }

    drawCard (g, voicesCard);
    drawCardCaption (g, voicesCard.reduced (18, 14), pickText ("Polyphony · bend range", "Polifoni · bend aralığı"));
}
