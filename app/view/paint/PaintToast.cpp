// Painting: the status toast over a blurred copy of the view, and the drop overlay. Both lie
// over the view's child controls.

#include "ViewPaint.h"

#include "PaintText.h"

#include <Brand.h>
#include <DremLookAndFeel.h>

#include <cmath>

namespace
{
    constexpr float toastLife = 2.8f, toastHeight = 36.0f;

    // Reach of drawLargeShadow around the shape: its radius and offset, plus the pixel that
    // juce::DropShadow adds.
    constexpr int shadowReach = 29, shadowDrop = 10;

    // The footer's own contents (input box, port status, mode segments) start 8 px below its top.
    constexpr float footerContentTop = 8.0f;

    // Renders the sections into an offscreen image, blurs it and stores it with its position in
    // the view. The area is built from the resting place, not the sliding one: 15 px above and 21
    // px below the 36 px toast cover both the slide of up to 6 px and the kernel's reach of 7 px.
    void makeSnapshot (PaintCache& cache, const ViewPaintState& s, juce::Rectangle<float> rest,
                       const std::function<void (juce::Graphics&)>& sections)
    {
        const float top = rest.getY() - 15.0f;
        auto area = juce::Rectangle<float> (rest.getX() - 14.0f, top, rest.getWidth() + 28.0f, 72.0f).getSmallestIntegerContainer()
                        .getIntersection ({ 0, 0, s.width, s.height });

        // Clears the position too, as an area without size may still have one.
        if (area.isEmpty())
            area = {};

        // At least one pixel each way, so the images stay valid when the toast lies outside the
        // view.
        const int w = juce::jmax (1, area.getWidth()), h = juce::jmax (1, area.getHeight());
        juce::Image sharp (juce::Image::ARGB, w, h, true);

        if (! area.isEmpty())
        {
            // The inner scope ends this context before the blur reads the image.
            juce::Graphics sg (sharp);
            // Shifts the view so that the area's corner lands on pixel (0, 0); sections keeps
            // drawing in view coordinates.
            sg.setOrigin (-area.getPosition());
            sections (sg);
        }

        juce::Image blurred (juce::Image::ARGB, w, h, true);
        juce::ImageConvolutionKernel kernel (15);
        kernel.createGaussianBlur (5.0f);
        kernel.applyToImage (blurred, sharp, { 0, 0, w, h });

        cache.snapshot = blurred;
        cache.snapshotOrigin = area.getPosition();
    }

    void makeShadow (PaintCache& cache, float W)
    {
        // Room for the blur on both sides, and below also for the offset: W = 200.4 gives 201 + 58
        // = 259 px by 36 + 58 + 10 = 104 px.
        const int w = (int) std::ceil (W) + 2 * shadowReach;
        const int h = (int) toastHeight + 2 * shadowReach + shadowDrop;
        juce::Image img (juce::Image::ARGB, w, h, true);

        {
            juce::Graphics sg (img);
            juce::Path p;
            p.addRoundedRectangle ((float) shadowReach, (float) shadowReach, W, toastHeight, 10.0f);
            drawLargeShadow (sg, p);
        }

        cache.toastShadow = img;
        // Stored unrounded, since the caller compares it with the exact width to decide on a new
        // render.
        cache.toastShadowWidth = W;
    }
}

//==============================================================================
juce::Rectangle<float> toastRestBounds (const ViewPaintState& s)
{
    // The 48 px hold the 30 px before the text and the 16 px after it in paintStatusToast, with 2
    // to spare. The font must match the one used there. A long text is capped to leave 20 px on
    // each side of the view.
    const float W = juce::jmin (textWidth (makeFont (12.5f, Medium), s.statusText) + 48.0f, (float) s.width - 40.0f);
    const juce::Rectangle<float> above ((float) s.width / 2.0f - W / 2.0f, (float) s.layout.footerArea.getY() - 48.0f, W, toastHeight);
    const auto footerContent = s.layout.footerArea.toFloat().withTrimmedTop (footerContentTop);

    // Bottom edge of the lowest control the toast overlaps, or −1 for none. Touching edges do not
    // count as overlap, so a toast placed exactly at a control's bottom no longer meets it.
    auto lowestMet = [&s] (juce::Rectangle<float> toast)
    {
        float bottom = -1.0f;
        for (const auto& c : s.controls)
            if (toast.intersects (c.toFloat()))
                bottom = juce::jmax (bottom, (float) c.getBottom());
        return bottom;
    };

    const float met = lowestMet (above);

    if (met < 0.0f)
        return above;

    const auto below = above.withY (met);
    // With the footer at 460, above spans 412 to 448. A control ending at 430 moves the toast to
    // 430..466, just clear of the contents from 468; one ending at 440 would reach 476, so the
    // toast stays above and covers it.
    const bool clear = lowestMet (below) < 0.0f && ! below.intersects (footerContent) && below.getBottom() <= (float) s.height;
    return clear ? below : above;
}

void paintStatusToast (juce::Graphics& g, const ViewPaintState& s, PaintCache& cache,
                       const std::function<void (juce::Graphics&)>& sections)
{
    const float e = (float) (s.anim.animClock - s.statusTime);
    // Fades in over 0.18 and out over the last 0.22 of its life: age 0.09 and age 2.69 both give
    // 0.5. Ages outside 0..2.8 give 0, which the default statusTime of −10 relies on.
    const float alpha = juce::jlimit (0.0f, 1.0f, juce::jmin ((toastLife - e) / 0.22f, e / 0.18f));

    // Leaves before any measuring or blurring, so an idle toast costs next to nothing.
    if (alpha <= 0.0f || s.statusText.isEmpty())
        return;

    const auto font = makeFont (12.5f, Medium);
    const auto rest = toastRestBounds (s);
    const float x = rest.getX(), W = rest.getWidth();
    const float slide = 1.0f - alpha;
    // The cubic makes the toast settle softly: at alpha 0.5 it is 0.125 * 6 = 0.75 px below its
    // rest. It sinks the same way while fading out.
    const float y = rest.getY() + slide * slide * slide * 6.0f;
    const juce::Rectangle<float> toast (x, y, W, toastHeight);

    // The cached time starts as NaN, which is unequal to everything, so the first toast always
    // renders. Afterwards the picture stays frozen for the message, even if the view beneath
    // changes.
    if (s.statusTime != cache.snapshotTime)
    {
        cache.snapshotTime = s.statusTime;
        makeSnapshot (cache, s, rest, sections);
    }

    // The shadow blur costs several milliseconds: render it once per message and width.
    if (s.statusTime != cache.toastShadowTime || W != cache.toastShadowWidth)
    {
        cache.toastShadowTime = s.statusTime;
        makeShadow (cache, W);
    }

    juce::Path path;
    path.addRoundedRectangle (toast, 10.0f);

    // The blurred shadow is placed to the whole pixel: a blit instead of a resampling.
    const juce::Point<int> shadowAt ((int) std::lround (x) - shadowReach, (int) std::lround (y) - shadowReach);
    const auto layerArea = juce::Rectangle<int> (shadowAt.x, shadowAt.y, cache.toastShadow.getWidth(), cache.toastShadow.getHeight())
                               .getUnion (toast.getSmallestIntegerContainer());

    // States nest: the layer begins after this save and must end before its restore at the end of
    // the function.
    juce::Graphics::ScopedSaveState outer (g);
    g.reduceClipRegion (layerArea);   // keeps the transparency layer the toast's size
    // Fades the finished toast as one picture; fading each piece by itself would let the shadow
    // show through the body.
    g.beginTransparencyLayer (alpha);

    painttext::blit (g, cache.toastShadow, shadowAt.x, shadowAt.y);

    {
        // The rounded clip applies to the snapshot alone; left on, it would cut off the outer half
        // of the outline stroked below.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (path);
        // Drawn at its own origin, not the toast's, so the blur stays lined up with the view while
        // the toast slides over it.
        painttext::blit (g, cache.snapshot, cache.snapshotOrigin.x, cache.snapshotOrigin.y);
    }

    g.setColour (palette::cardHi.withAlpha (0.74f));
    g.fillPath (path);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.strokePath (path, juce::PathStrokeType (1.0f));

    g.setColour (s.statusIsError ? palette::error : palette::ok);
    // Centred in the height: 15.5 + 2.5 = 18, half of 36.
    g.fillEllipse (x + 16.0f, y + 15.5f, 5.0f, 5.0f);

    g.setColour (palette::text);
    g.setFont (font);
    // One line, squeezed to 90% at the narrowest before it is shortened, for texts that hit the
    // width cap.
    painttext::fitted (g, s.statusText, { x + 30.0f, y, juce::jmax (0.0f, W - 30.0f - 16.0f), toastHeight },
                       juce::Justification::centred, 1, 0.9f);

    g.endTransparencyLayer();
}

//==============================================================================
void paintDropOverlay (juce::Graphics& g, const ViewPaintState& s)
{
    g.setColour (palette::bg.withAlpha (0.86f));
    g.fillRect (0, 0, s.width, s.height);

    const auto F = painttext::nonNegative (24.0f, 24.0f, (float) s.width - 48.0f, (float) s.height - 48.0f);
    juce::Path frame, dashed;
    frame.addRoundedRectangle (F, 16.0f);
    const float dashes[] = { 8.0f, 6.0f };
    // Yields the outline of the dashes as a shape, hence the fill below instead of a stroke.
    juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createDashedStroke (dashed, frame, dashes, 2);
    g.setColour (palette::text.withAlpha (0.4f));
    g.fillPath (dashed);

    g.setColour (palette::text);
    g.setFont (makeFont (20.0f, SemiBold).withExtraKerningFactor (-0.02f));
    painttext::draw (g, s.text ("dropScl"), F, juce::Justification::centred);
}
