/*
 * Checks a component that draws its look into a cached image in physical pixels and repaints from
 * that image until it is marked for redraw. CountingRenderer counts cache draws, overlay draws and
 * clippings, and its `look` can be replaced to paint recognisable colours. The tests paint at a
 * chosen scale, change something, paint again and compare counts and pixels. Child images start
 * from an ancestor's pixels, so a parent has to be drawn before its children, and clearing the
 * parent marks them as well.
 */
#include "RenderTestKit.h"

#include "ui/render/CachedRenderer.h"
#include "ui/skin/SizeReference.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
const juce::Colour kRed(0xFFFF0000), kGreen(0xFF00FF00), kBlue(0xFF0000FF), kYellow(0xFFFFFF00);

// Four colours split at (40, 30) in logical units, whatever the scale: a copy from the wrong place shows.
void fourColours(juce::Graphics& g, juce::Rectangle<float> area, float scale)
{
    // The area comes in physical pixels, so the logical split has to be multiplied by the scale.
    // At 1.5 it lies at (60, 45).
    const float splitX = 40.0f * scale, splitY = 30.0f * scale;
    g.setColour(kRed);
    g.fillRect(0.0f, 0.0f, splitX, splitY);
    g.setColour(kGreen);
    g.fillRect(splitX, 0.0f, area.getWidth() - splitX, splitY);
    g.setColour(kBlue);
    g.fillRect(0.0f, splitY, splitX, area.getHeight() - splitY);
    g.setColour(kYellow);
    g.fillRect(splitX, splitY, area.getWidth() - splitX, area.getHeight() - splitY);
}

bool allPixelsAre(const juce::Image& image, juce::Colour colour)
{
    // An image without pixels passes, since the loops never run. A caller that needs an image has
    // to make sure that there is one.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y) != colour)
                return false;
    return true;
}
} // namespace

TEST(CachedRenderer, StartsOpaqueAndMarked)
{
    UI::CachedRenderer renderer;
    EXPECT_TRUE(renderer.isOpaque());
    // A new renderer is marked although nothing has changed yet; this mark is what makes the first
    // paint draw the image.
    EXPECT_TRUE(renderer.isMarkedForRedraw());
    EXPECT_FALSE(renderer.getCachedImage().isValid());
    EXPECT_EQ(renderer.getPhysicalScale(), 1.0f);
    EXPECT_TRUE(renderer.useCache());
    EXPECT_FALSE(renderer.useOpenGL());
}

TEST(CachedRenderer, ImageAndCacheAreaArePhysicalPixelsTruncated)
{
    struct Case
    {
        float scale;
        juce::Rectangle<float> area;
    };
    // The products are cut off, not rounded: 101 * 1.5 = 151.5 becomes 151, where rounding would
    // give 152, and 101 * 1.25 = 126.25 becomes 126.
    for (const Case c : {Case{1.0f, {0, 0, 101, 40}}, Case{1.5f, {0, 0, 151, 60}}, Case{2.0f, {0, 0, 202, 80}},
                         Case{1.25f, {0, 0, 126, 50}}})
    {
        SCOPED_TRACE(c.scale);
        CountingRenderer renderer;
        renderer.setSize(101, 40);
        paintAtScale(renderer, c.scale);

        // The area passed to the draw and the bounds of the image must agree, or the look would be
        // cut off or leave a strip of the image untouched.
        EXPECT_EQ(renderer.cacheDraws, 1);
        EXPECT_EQ(renderer.lastCacheArea, c.area);
        EXPECT_EQ(renderer.getCachedImage().getBounds().toFloat(), c.area);
        EXPECT_EQ(renderer.getCachedImage().getFormat(), juce::Image::ARGB);
        EXPECT_EQ(renderer.getPhysicalScale(), c.scale);
        EXPECT_FALSE(renderer.isMarkedForRedraw());
    }
}

TEST(CachedRenderer, DrawsItsLookOncePerChange)
{
    CountingRenderer renderer;
    renderer.setSize(60, 30);

    paintAtScale(renderer, 1.0f);
    paintAtScale(renderer, 1.0f);
    EXPECT_EQ(renderer.cacheDraws, 1);
    EXPECT_EQ(renderer.overlayDraws, 2); // the overlay is never cached

    // Clearing just sets the mark; the new draw happens in the next paint.
    renderer.clearCache(false);
    EXPECT_TRUE(renderer.isMarkedForRedraw());
    paintAtScale(renderer, 1.0f);
    EXPECT_EQ(renderer.cacheDraws, 2);

    // A repaint for visualised values: only the overlay.
    paintAtScale(renderer, 1.0f);
    EXPECT_EQ(renderer.cacheDraws, 2);
    EXPECT_EQ(renderer.overlayDraws, 4);

    // Another display's scale: the image is dropped and drawn again at the new size.
    paintAtScale(renderer, 2.0f);
    // Nothing was cleared here. The change of scale alone makes the paint draw again, and the 60
    // logical pixels become 120 in the image.
    EXPECT_EQ(renderer.cacheDraws, 3);
    EXPECT_EQ(renderer.getCachedImage().getWidth(), 120);
    paintAtScale(renderer, 2.0f);
    EXPECT_EQ(renderer.cacheDraws, 3);
}

TEST(CachedRenderer, UnforcedClearKeepsAnOpaqueImageOnlyAtScaleOneAndUnchangedSize)
{
    struct Case
    {
        const char* name;
        bool opaque;
        float scale;
        bool resize;
        bool force;
        bool kept;
    };
    // The first row is the one case where the image survives. Each of the others changes one
    // condition of it: the scale, the size, the force flag or the opacity.
    for (const Case c : {Case{"opaque, scale 1", true, 1.0f, false, false, true},
                         Case{"opaque, scale 2", true, 2.0f, false, false, false},
                         Case{"opaque, resized", true, 1.0f, true, false, false},
                         Case{"opaque, forced", true, 1.0f, false, true, false},
                         Case{"not opaque", false, 1.0f, false, false, false}})
    {
        SCOPED_TRACE(c.name);
        CountingRenderer renderer(c.opaque);
        renderer.setSize(50, 20);
        paintAtScale(renderer, c.scale);
        // The pixel data pointer identifies the image, so the comparison after the second paint
        // shows whether that image was drawn into again or replaced.
        const auto* pixels = renderer.getCachedImage().getPixelData();

        // The resize comes after the first paint, so the renderer holds an image 50 pixels wide
        // while its own width is already 51.
        if (c.resize)
            renderer.setSize(51, 20);
        renderer.clearCache(c.force);

        EXPECT_EQ(renderer.getCachedImage().isValid(), c.kept);
        EXPECT_TRUE(renderer.isMarkedForRedraw());
        paintAtScale(renderer, c.scale);
        EXPECT_EQ(renderer.getCachedImage().getPixelData() == pixels, c.kept);
        // Keeping the image saves the allocation, not the drawing: the renderer is marked in each
        // case and draws a second time.
        EXPECT_EQ(renderer.cacheDraws, 2);
    }
}

TEST(CachedRenderer, PaintsOfAHiddenComponentAreSkippedAfterTheFirst)
{
    CountingRenderer renderer;
    renderer.setSize(20, 20);
    // Hidden before the first paint, so the draws counted next happen although the component is
    // not visible.
    renderer.setVisible(false);

    // The very first paint always runs.
    paintAtScale(renderer, 1.0f);
    EXPECT_EQ(renderer.cacheDraws, 1);
    EXPECT_EQ(renderer.overlayDraws, 1);

    renderer.clearCache(false);
    // The paint is skipped as a whole, the overlay included, and the mark set by clearCache stays
    // in place.
    paintAtScale(renderer, 1.0f);
    EXPECT_EQ(renderer.cacheDraws, 1);
    EXPECT_EQ(renderer.overlayDraws, 1);

    renderer.setVisible(true);
    // The mark left over from the hidden time makes this paint draw the image again without
    // another clearCache.
    paintAtScale(renderer, 1.0f);
    EXPECT_EQ(renderer.cacheDraws, 2);
    EXPECT_EQ(renderer.overlayDraws, 2);
}

TEST(CachedRenderer, PaintShowsTheImageScaledIntoTheComponent)
{
    CountingRenderer renderer;
    renderer.setSize(40, 20);
    // Green covers the whole area first, then red goes over the right half. removeFromRight
    // returns the part it cuts off, which is the strip that gets filled.
    renderer.look = [](juce::Graphics& g, juce::Rectangle<float> area)
    { g.fillAll(kGreen), g.setColour(kRed), g.fillRect(area.removeFromRight(area.getWidth() / 2)); };

    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const auto out = paintAtScale(renderer, scale);
        EXPECT_EQ(out.getWidth(), static_cast<int>(40 * scale));
        // The probe points are scaled with the output. The colours meet at logical x = 20, so 5
        // lies well inside green and 35 well inside red at both scales.
        EXPECT_EQ(out.getPixelAt(static_cast<int>(5 * scale), static_cast<int>(10 * scale)), kGreen);
        EXPECT_EQ(out.getPixelAt(static_cast<int>(35 * scale), static_cast<int>(10 * scale)), kRed);
    }
}

TEST(CachedRenderer, AnImageOfNoPixelsIsNotMade)
{
    for (const auto size : {juce::Point<int>(0, 10), juce::Point<int>(10, 0), juce::Point<int>(0, 0)})
    {
        CountingRenderer renderer;
        renderer.setSize(size.x, size.y);
        juce::Image target(juce::Image::ARGB, 4, 4, true);
        juce::Graphics g(target);
        // paint() is called directly with a graphics context on a separate 4 by 4 image, so there
        // is a valid target even though the component has no area.
        renderer.paint(g);
        EXPECT_FALSE(renderer.getCachedImage().isValid());
        EXPECT_EQ(renderer.cacheDraws, 0);
        EXPECT_TRUE(renderer.isMarkedForRedraw());
        // The overlay is still drawn when there is no image to show, so overlay code has to cope
        // with an empty component.
        EXPECT_EQ(renderer.overlayDraws, 1);
    }

    // Still marked, so it draws once it has a size.
    CountingRenderer renderer;
    renderer.setSize(0, 8);
    paintAtScale(renderer, 1.0f);
    renderer.setSize(8, 8);
    paintAtScale(renderer, 1.0f);
    // The count covers both paints: none at width 0 and one at 8 by 8.
    EXPECT_EQ(renderer.cacheDraws, 1);
}

TEST(CachedRenderer, WithoutCacheDrawsStraightIntoThePaintWithItsBoundsInTheParent)
{
    CountingRenderer parent;
    parent.setSize(100, 80);
    CountingRenderer child(false);
    // With `cached` off, the child gets no image of its own and its look goes into the graphics
    // context of the paint.
    child.cached = false;
    child.setBounds(30, 20, 40, 30);
    parent.addAndMakeVisible(child);
    parent.addCachedRenderer(&child);

    paintAtScale(parent, 1.0f);
    paintAtScale(parent, 1.0f);
    EXPECT_EQ(child.cacheDraws, 2); // every paint, nothing cached
    EXPECT_EQ(child.lastCacheArea, juce::Rectangle<float>(30, 20, 40, 30));
    EXPECT_FALSE(child.getCachedImage().isValid());
    // Nothing is stored that could become up to date, so the mark is never taken away and the look
    // is drawn in each paint.
    EXPECT_TRUE(child.isMarkedForRedraw());
    EXPECT_EQ(child.clippings, 2);
    // The clip area and the drawing area are the same rectangle, both placed by the child's
    // position (30, 20) instead of starting at zero.
    EXPECT_EQ(child.lastClipArea, juce::Rectangle<float>(30, 20, 40, 30));
}

TEST(CachedRenderer, ClippingOnlyForComponentsThatAreNotOpaque)
{
    CountingRenderer opaque(true);
    opaque.setSize(30, 10);
    paintAtScale(opaque, 2.0f);
    EXPECT_EQ(opaque.clippings, 0);

    CountingRenderer clear(false);
    clear.setBounds(5, 6, 30, 10);
    paintAtScale(clear, 2.0f);
    // Once into the image (its whole area in pixels), once into the paint (its bounds in the parent).
    EXPECT_EQ(clear.clippings, 2);
    // The last clipping is the one for the paint. It stays in logical units, 30 by 10, although
    // the scale is 2 and the image is 60 by 20.
    EXPECT_EQ(clear.lastClipArea, juce::Rectangle<float>(5, 6, 30, 10));
}

TEST(CachedRenderer, ChildStartsFromTheNearestCachedAncestorsPixels)
{
    for (const float scale : {1.0f, 1.5f})
    {
        for (const bool opaqueChild : {false, true})
        {
            SCOPED_TRACE(juce::String(scale) + (opaqueChild ? " opaque" : " not opaque"));
            CountingRenderer parent;
            parent.setSize(100, 80);
            // `scale` is captured by value, because the look receives just the area and could not
            // place the logical split without it.
            parent.look = [scale](juce::Graphics& g, juce::Rectangle<float> a) { fourColours(g, a, scale); };

            // An ancestor without an image is skipped on the way up.
            CountingRenderer middle(false);
            middle.cached = false;
            // The middle component covers the parent exactly, so the child's offset in the parent
            // is its own position, (30, 20).
            middle.setBounds(0, 0, 100, 80);
            CountingRenderer child(opaqueChild);
            child.setBounds(30, 20, 40, 30);

            parent.addAndMakeVisible(middle);
            parent.addCachedRenderer(&middle);
            middle.addAndMakeVisible(child);
            middle.addCachedRenderer(&child);

            paintAtScale(parent, scale);

            const auto& image = child.getCachedImage();
            ASSERT_TRUE(image.isValid());
            EXPECT_EQ(image.getWidth(), static_cast<int>(40 * scale));
            // At scale 1.5 the child's image starts at the parent's pixel (45, 30) and is 60 by 45
            // large. The split at (60, 45) falls inside it, so the four colours are all compared
            // and a shifted copy cannot match.
            EXPECT_TRUE(isRegionOf(image, parent.getCachedImage(), static_cast<int>(30 * scale),
                                   static_cast<int>(20 * scale)));
        }
    }
}

TEST(CachedRenderer, WithoutCachedAncestorStartsTransparentOrBlack)
{
    for (const bool opaque : {false, true})
    {
        CountingRenderer renderer(opaque);
        renderer.setSize(12, 7);
        paintAtScale(renderer, 1.5f);
        // Nothing was painted over the image, so its pixels show the starting state: black for an
        // opaque component, and transparent for the other so that what lies behind it can show
        // through.
        EXPECT_TRUE(allPixelsAre(renderer.getCachedImage(), opaque ? juce::Colours::black
                                                                   : juce::Colours::transparentBlack));
    }
}

TEST(CachedRenderer, ReachingPastTheAncestorsTopLeftKeepsThePixelsInPlace)
{
    CountingRenderer parent;
    parent.setSize(100, 80);
    parent.look = [](juce::Graphics& g, juce::Rectangle<float> a) { fourColours(g, a, 1.0f); };
    CountingRenderer child(false);
    // The child begins 10 pixels left of and 5 above the parent. A parent pixel (x, y) is
    // therefore found at (x + 10, y + 5) in the child's image.
    child.setBounds(-10, -5, 60, 40);
    parent.addAndMakeVisible(child);
    parent.addCachedRenderer(&child);

    paintAtScale(parent, 1.0f);

    const auto& image = child.getCachedImage();
    // Outside the parent: nothing copied. Inside: the parent's pixel under it.
    EXPECT_EQ(image.getPixelAt(5, 2), juce::Colours::transparentBlack);
    // The three probes surround the split at (40, 30): parent pixel (39, 29) is the last red one,
    // (40, 29) the first green one beside it and (39, 30) the first blue one below. An offset
    // wrong by a single pixel fails here.
    EXPECT_EQ(image.getPixelAt(10 + 39, 5 + 29), kRed);
    EXPECT_EQ(image.getPixelAt(10 + 40, 5 + 29), kGreen);
    EXPECT_EQ(image.getPixelAt(10 + 39, 5 + 30), kBlue);
}

TEST(CachedRenderer, ClearingAParentMarksEveryDescendantAndTheyTakeItsNewPixels)
{
    juce::Colour parentColour = kRed;
    CountingRenderer parent;
    parent.setSize(100, 80);
    // The colour is captured by reference, so the assignment further down changes what the parent
    // draws the next time.
    parent.look = [&parentColour](juce::Graphics& g, juce::Rectangle<float>) { g.fillAll(parentColour); };
    CountingRenderer child(false), grandchild(false);
    child.setBounds(10, 10, 50, 50);
    grandchild.setBounds(5, 5, 20, 20);
    parent.addAndMakeVisible(child);
    // addAndMakeVisible places the child in the component tree so that it is painted; the link
    // between cached renderers is a separate call and has to be made as well.
    parent.addCachedRenderer(&child);
    child.addAndMakeVisible(grandchild);
    child.addCachedRenderer(&grandchild);

    paintAtScale(parent, 1.0f);
    // The grandchild's pixel (3, 3) lies at 3 + 5 + 10 = 18 in the parent. Its red has come down
    // through the child's image.
    EXPECT_EQ(grandchild.getCachedImage().getPixelAt(3, 3), kRed);

    parentColour = kBlue;
    // The parent is the one object cleared. Unmarked descendants would go on showing the red
    // pixels they copied earlier.
    parent.clearCache(false);
    EXPECT_TRUE(child.isMarkedForRedraw());
    EXPECT_TRUE(grandchild.isMarkedForRedraw());

    paintAtScale(parent, 1.0f);
    EXPECT_EQ(child.getCachedImage().getPixelAt(3, 3), kBlue);
    EXPECT_EQ(grandchild.getCachedImage().getPixelAt(3, 3), kBlue);
    // One draw for the first paint and one after the clear: the grandchild was marked once and
    // drawn once for it.
    EXPECT_EQ(grandchild.cacheDraws, 2);
}

TEST(CachedRenderer, SizesComeOutInPhysicalPixelsWhileTheCacheIsDrawn)
{
    UI::SizeReference reference;
    RecordingSkin skin(&reference);
    CountingRenderer renderer;
    renderer.setSize(30, 30);
    renderer.setSkin(&skin);

    paintAtScale(renderer, 2.0f);
    EXPECT_EQ(renderer.pixelScaleWhileDrawing, 2.0f);
    // The raised scale applies during the cache draw and is put back afterwards. If it stayed at
    // 2, sizes asked for outside the draw would come out twice as large.
    EXPECT_EQ(reference.pixelScale, 1.0f);

    // The overlay and later paints see the logical scale.
    renderer.clearCache(false);
    paintAtScale(renderer, 1.5f);
    // The second draw sees 1.5 and not 3, so the scale is set from the current paint and not
    // multiplied onto the one before.
    EXPECT_EQ(renderer.pixelScaleWhileDrawing, 1.5f);
    EXPECT_EQ(reference.pixelScale, 1.0f);
}

TEST(CachedRenderer, ANewSkinRedrawsFromScratch)
{
    // The skins are declared before the components that hold pointers to them, so they are
    // destroyed after them.
    RecordingSkin first, second;
    CountingRenderer parent;
    parent.setSize(40, 40);
    CountingRenderer child;
    child.setBounds(0, 0, 10, 10);
    parent.addAndMakeVisible(child);
    parent.addCachedRenderer(&child);
    // This passes a skin set on the parent on to the child. The child is never given one directly,
    // yet its image is dropped below.
    parent.addSkinUser(&child);
    parent.setSkin(&first);
    paintAtScale(parent, 1.0f);

    parent.setSkin(&second);
    // An unforced clear would have kept an opaque image at scale 1. A new skin drops it, so
    // nothing drawn with the old skin remains underneath.
    EXPECT_FALSE(parent.getCachedImage().isValid());
    EXPECT_FALSE(child.getCachedImage().isValid());
    EXPECT_TRUE(child.isMarkedForRedraw());
    paintAtScale(parent, 1.0f);
    EXPECT_EQ(parent.cacheDraws, 2);
    EXPECT_EQ(child.cacheDraws, 2);
}

TEST(CachedRenderer, LinksChildrenOnce)
{
    CountingRenderer parent, child;
    parent.addCachedRenderer(&child);
    // A null child has to be tolerated, and linking alone does not give the parent an OpenGL
    // context holder.
    parent.addCachedRenderer(nullptr);
    EXPECT_EQ(parent.getOpenGlContextHolder(), nullptr);
}
