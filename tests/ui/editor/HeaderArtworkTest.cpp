#include "ui/editor/HeaderArtwork.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Korvel::UI
{
namespace
{
// Opaque pixels of the drawable stretched into a square, as the header's buttons draw it.
int paintedPixels(juce::Drawable& drawable, int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g(image);
        drawable.drawWithin(g, {0.0f, 0.0f, float(size), float(size)}, juce::RectanglePlacement::stretchToFit,
                            1.0f);
    }
    int painted = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            painted += image.getPixelAt(x, y).getAlpha() > 128 ? 1 : 0;
    return painted;
}

TEST(HeaderArtwork, BothDocumentsDrawAcrossTheirSquare)
{
    std::unique_ptr<juce::Drawable> drawables[] = {HeaderArtwork::createAppIcon(), HeaderArtwork::createLogo()};
    for (auto& drawable : drawables)
    {
        ASSERT_NE(drawable, nullptr);
        const auto bounds = drawable->getDrawableBounds();
        EXPECT_GT(bounds.getWidth(), 0.0f);
        EXPECT_GT(bounds.getHeight(), 0.0f);
        // Drawn, not a hairline: a good part of a 39-pixel square, but not all of it.
        const auto painted = paintedPixels(*drawable, 39);
        EXPECT_GT(painted, 39 * 39 / 8);
        EXPECT_LT(painted, 39 * 39);
    }
}

TEST(HeaderArtwork, ADocumentThatIsNotSvgGivesNothing)
{
    for (const char* text : {"", "not xml", "<html><body/></html>"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(HeaderArtwork::fromSvg(text, int(std::strlen(text))), nullptr);
    }
    EXPECT_EQ(HeaderArtwork::fromSvg(nullptr, 10), nullptr);
}
} // namespace
} // namespace Korvel::UI
