/*
 * Checks that the background component draws the skin's background into an image of its own and
 * shows it when painted. The skin used here both records the call and fills the area with a known
 * colour, so the tests can compare the recorded area and the resulting pixels.
 */
#include "RenderTestKit.h"

#include "ui/render/BackgroundComponent.h"
#include "ui/skin/SizeReference.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// Fills the background so that the pixels show what was drawn, and notes the pixel scale it drew at.
class FillingSkin : public RecordingSkin
{
public:
    using RecordingSkin::RecordingSkin;

    void drawBackground(juce::Graphics& g, juce::Rectangle<float> area) override
    {
        RecordingSkin::drawBackground(g, area);
        // The scale is noted inside the call, because a read after painting would not tell what
        // applied during the draw.
        scaleWhileDrawing = getSizeReference()->pixelScale;
        g.setColour(juce::Colour(0xFF1D1D1D));
        g.fillRect(area);
    }

    float scaleWhileDrawing = 0.0f;
};
} // namespace

TEST(BackgroundComponent, DrawsTheSkinsBackgroundOverItsWholeImage)
{
    UI::SizeReference reference;
    FillingSkin skin(&reference);
    UI::BackgroundComponent background;
    background.setSize(120, 64);
    background.setSkin(&skin);

    const auto out = paintAtScale(background, 2.0f);
    EXPECT_EQ(skin.background.count, 1);
    // The area is in physical pixels: 120 by 64 at scale 2 gives 240 by 128.
    EXPECT_EQ(skin.background.last, juce::Rectangle<float>(0, 0, 240, 128));
    EXPECT_EQ(skin.scaleWhileDrawing, 2.0f);
    EXPECT_TRUE(background.isOpaque());
    EXPECT_EQ(out.getPixelAt(0, 0), juce::Colour(0xFF1D1D1D));
    EXPECT_EQ(out.getPixelAt(239, 127), juce::Colour(0xFF1D1D1D));

    paintAtScale(background, 2.0f);
    // The second paint at the same scale reuses the image, so the skin is not asked again.
    EXPECT_EQ(skin.background.count, 1);
}

TEST(BackgroundComponent, WithoutSkinDrawsNothingAndDoesNotFail)
{
    UI::BackgroundComponent background;
    background.setSize(10, 10);
    const auto out = paintAtScale(background, 1.0f);
    EXPECT_EQ(out.getPixelAt(5, 5), juce::Colours::black);
}
