/*
 * Checks the stroke paths of the arrow, mono and stereo icons against coordinates worked out by
 * hand. Arrows are compared element by element, including where each subpath starts, while the
 * circles are compared only by their bounds. Each test uses more than one area, so a path that
 * ignores the area's origin fails.
 */
#include "ui/skin/icons/DoubleArrowIcon.h"
#include "ui/skin/icons/MonoIcon.h"
#include "ui/skin/icons/PathElements.h"
#include "ui/skin/icons/RightArrow.h"
#include "ui/skin/icons/StereoIcon.h"

#include <gtest/gtest.h>

namespace Korvel::UI
{
namespace
{
using Korvel::Test::expectElements;

TEST(ButtonIcons, ArrowsSpanTheAreaBetweenTheirInsets)
{
    // The shaft runs along the middle line; the head is a separate subpath whose ends lie 8 behind
    // the tip, 82.4 - 74.4, on the area's bottom and top edges.
    const std::vector<Korvel::Test::PathElement> right{
        {true, 17.6f, 25}, {false, 82.4f, 25}, {true, 74.4f, 50}, {false, 82.4f, 25}, {false, 74.4f, 0}};
    const std::vector<Korvel::Test::PathElement> both{
        {true, 25.6f, 50},  {false, 17.6f, 25}, {false, 25.6f, 0},  {true, 17.6f, 25},
        {false, 82.4f, 25}, {true, 74.4f, 50},  {false, 82.4f, 25}, {false, 74.4f, 0}};

    for (const auto origin : {juce::Point<float>{0, 0}, juce::Point<float>{-30, 12.5f}})
    {
        SCOPED_TRACE(testing::Message() << "origin " << origin.x << ", " << origin.y);
        const juce::Rectangle<float> area(origin.x, origin.y, 100, 50);
        expectElements(RightArrow().getStrokePath({area, 0}), right, origin);
        expectElements(DoubleArrowIcon().getStrokePath({area, 0}), both, origin);
    }
}

TEST(ButtonIcons, MonoAndStereoAreCirclesAsHighAsTheArea)
{
    struct Case
    {
        juce::Rectangle<float> area;
        juce::Rectangle<float> mono, stereo;
    };
    // Mono is a centred square: 10 + (80 - 16) / 2 = 42. Stereo is wider by an eighth of the
    // area's width: 16 + 80 / 8 = 26, starting at 10 + (80 - 26) / 2 = 37.
    const Case cases[] = {
        {{0, 0, 100, 50}, {25, 0, 50, 50}, {18.75f, 0, 62.5f, 50}},
        {{10, 20, 80, 16}, {42, 20, 16, 16}, {37, 20, 26, 16}},
    };
    for (const auto& c : cases)
    {
        const auto mono = MonoIcon().getStrokePath({c.area, 0}).getBounds();
        const auto stereo = StereoIcon().getStrokePath({c.area, 0}).getBounds();
        for (const auto& [actual, expected] : {std::pair{mono, c.mono}, std::pair{stereo, c.stereo}})
        {
            EXPECT_NEAR(actual.getX(), expected.getX(), 1e-4);
            EXPECT_NEAR(actual.getY(), expected.getY(), 1e-4);
            EXPECT_NEAR(actual.getWidth(), expected.getWidth(), 1e-4);
            EXPECT_NEAR(actual.getHeight(), expected.getHeight(), 1e-4);
        }
    }
}
} // namespace
} // namespace Korvel::UI
