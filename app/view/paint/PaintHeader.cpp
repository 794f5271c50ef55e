// Painting: the header with logo, brand, tuning title, language pills and menu button.

#include "ViewPaint.h"

#include "PaintText.h"
#include "TuningNames.h"

#include <Brand.h>
#include <DremLookAndFeel.h>
#include <ProductInfo.h>

// Draws the header from left to right: logo, product name above the maker, divider, tuning title
// with subtitle, language pills and menu button. The left part flows, as each measured text width
// decides where the next piece starts. The pills and the menu button have fixed places from the
// layout, and the first pill limits how far the title may reach. The pills use the same panel and
// overlap weighting as the footer's segments. Nothing is recorded for the mouse here, since the
// layout already holds those rectangles.
static juce::Font titleFont (float height)
{
    return makeFont (height, SemiBold).withExtraKerningFactor (-0.02f);
}

// Fills both strings from the tuning's source. A Scala tuning shows its name and its number of
// degrees, a preset its name and the karar; every other kind is taken as a makam, looked up by
// index, with its family added.
static void titleAndSubtitle (const ViewPaintState& s, juce::String& title, juce::String& subtitle)
{
    const auto& t = s.tuning;
    const auto& src = t.source;

    if (src.kind == TuningSource::Kind::scala)
    {
        title = src.sclName;
        subtitle = s.text ("sclRoot", juce::String ((int) src.sclDegrees.size()));
    }
    else if (src.kind == TuningSource::Kind::preset)
    {
        title = src.presetName;
        subtitle = s.text ("onKarar", noteName (t.karar, s.language));
    }
    else
    {
        title = makamDisplayName (src.makamIndex, s.language);
        subtitle = s.text ("onKarar", noteName (t.karar, s.language)) + separatorDot()
                 + familyLabel (src.makamIndex, s.language);
    }
}

void paintHeader (juce::Graphics& g, const ViewPaintState& s)
{
    const auto H = s.layout.headerArea.toFloat();
    const float cy = H.getCentreY();

    drawAppLogo (g, { H.getX() - 5.0f, cy - 16.0f, 32.0f, 32.0f }, false);

    const float x0 = H.getX() + 33.0f;
    const juce::String product (productName), maker (companyName);
    const auto nameFont = makeFont (15.0f, SemiBold), makerFont = makeFont (11.0f, Regular);
    const float nameWidth = textWidth (nameFont, product), makerWidth = textWidth (makerFont, maker);

    g.setColour (palette::text);
    g.setFont (nameFont);
    painttext::draw (g, product, { x0, cy - 17.0f, nameWidth + 4.0f, 18.0f }, juce::Justification::centredLeft);

    drawBrandMark (g, { x0 - 1.0f, cy + 2.5f, 12.0f, 12.0f });

    g.setColour (palette::faint);
    g.setFont (makerFont);
    painttext::draw (g, maker, { x0 + 14.0f, cy + 1.0f, makerWidth + 14.0f, 15.0f }, juce::Justification::centredLeft);

    // The maker line starts 14 px further right, behind the brand mark, so it can be the wider
    // one: with widths of 90 and 80 the divider stands at 94 + 20 = 114 px from x0.
    const float xd = x0 + juce::jmax (nameWidth, makerWidth + 14.0f) + 20.0f;
    g.setColour (palette::line);
    g.fillRect (juce::Rectangle<float> (xd, cy - 9.0f, 1.0f, 18.0f));

    juce::String title, subtitle;
    titleAndSubtitle (s, title, subtitle);

    const float xt = xd + 20.0f;
    // The width for title and subtitle together, ending 24 px before the first pill.
    const float avail = s.layout.langPillRects[0].getX() - 24.0f - xt;
    const auto tf = titleFont (20.0f);
    // A long title gets at most 60 percent so that the subtitle keeps a place. Of 500 px a title
    // of 180 leaves 500 - 180 - 12 = 308 for the subtitle, and a title of 400 is cut to 300.
    const float tw = juce::jmin (textWidth (tf, title), 0.6f * avail);

    g.setColour (palette::text);
    g.setFont (tf);
    painttext::fitted (g, title, { xt, H.getY(), tw + 2.0f, H.getHeight() }, juce::Justification::centredLeft, 1, 0.85f);

    g.setColour (palette::muted);
    g.setFont (makeFont (13.0f, Regular));
    painttext::fitted (g, subtitle, { xt + tw + 12.0f, H.getY() + 1.5f, avail - tw - 12.0f, H.getHeight() },
                       juce::Justification::centredLeft, 1, 0.9f);

    // Language pills
    const auto& pill0 = s.layout.langPillRects[0];
    const bool thumbPlaced = s.anim.pillThumbX >= 0.0f;
    // The thumb takes its size from the first pill, so both pills need the same width for it to
    // fit the second one.
    const juce::Rectangle<float> thumb = thumbPlaced ? juce::Rectangle<float> (s.anim.pillThumbX, pill0.getY(), pill0.getWidth(), pill0.getHeight())
                                                     : juce::Rectangle<float>();
    paintPanel (g, s, s.layout.langPillRects[0].getUnion (s.layout.langPillRects[1]), thumb);

    g.setFont (makeFont (11.0f, SemiBold));
    const char* const pillTexts[] = { "EN", "TR" };

    for (int i = 0; i < 2; ++i)
    {
        const auto& r = s.layout.langPillRects[(size_t) i];
        const auto base = s.hovered (r) ? palette::text : palette::faint;
        // The thumb's coverage brightens the text, so the two labels change over gradually while
        // the thumb slides between them.
        const float w = thumbPlaced ? overlapWeight (s.anim.pillThumbX, pill0.getWidth(), r) : 0.0f;
        g.setColour (base.interpolatedWith (palette::text, w));
        painttext::draw (g, pillTexts[i], r, juce::Justification::centred);
    }

    // Menu button
    const auto& M = s.layout.menuButtonRect;
    const bool menuHot = s.hovered (M);

    if (menuHot)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRoundedRectangle (M, 8.0f);
    }

    g.setColour (menuHot ? palette::text : palette::muted);
    const float mx = M.getCentreX() - 7.0f;
    g.fillRoundedRectangle (mx, M.getCentreY() - 5.0f, 14.0f, 1.5f, 0.75f);
    g.fillRoundedRectangle (mx, M.getCentreY() - 0.75f, 14.0f, 1.5f, 0.75f);
    // The last bar is 9 px instead of 14 and aligned left with the others.
    g.fillRoundedRectangle (mx, M.getCentreY() + 3.5f, 9.0f, 1.5f, 0.75f);
}
