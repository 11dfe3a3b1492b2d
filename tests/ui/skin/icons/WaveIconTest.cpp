/*
 * Checks the wave icons' stroke paths against points computed in the tests. Waves made of straight
 * lines are compared corner by corner, for one and two periods and at two origins. The sine is
 * compared with its formula at every sample, and the random steps with levels worked out in
 * integer arithmetic. The expected numbers follow from the area: the wave is inset by 15 on a
 * width of 100 and swings a quarter of the height around the middle.
 */
#include "ui/skin/icons/InvertedSawWaveIcon.h"
#include "ui/skin/icons/PathElements.h"
#include "ui/skin/icons/RandomWaveIcon.h"
#include "ui/skin/icons/SawWaveIcon.h"
#include "ui/skin/icons/SineWaveIcon.h"
#include "ui/skin/icons/SquareWaveIcon.h"
#include "ui/skin/icons/TriWaveIcon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace Korvel::UI
{
namespace
{
using Korvel::Test::expectElements;
using Korvel::Test::PathElement;

// A polyline from its corners: the first starts the path.
std::vector<PathElement> corners(std::initializer_list<juce::Point<float>> points)
{
    std::vector<PathElement> elements;
    // `elements.empty()` is read before the push, so it is true for the first point only.
    for (const auto p : points)
        elements.push_back({elements.empty(), p.x, p.y});
    return elements;
}

// On a 100 × 40 area the waves run from x 15 to 85 between the upper line y 10 and the lower line y 30
// (middle 20), relative to the area's origin.
TEST(WaveIcons, CornersForOneAndTwoPeriods)
{
    struct Case
    {
        const char* name;
        // A factory lets one loop build each icon with either period flag; the lambdas' pointers
        // convert to `Icon`.
        std::function<std::shared_ptr<Icon>(bool)> make;
        bool twoPeriods;
        std::vector<PathElement> expected;
    };
    const auto tri = [](bool two) { return std::make_shared<TriWaveIcon>(two); };
    const auto saw = [](bool two) { return std::make_shared<SawWaveIcon>(two); };
    const auto inverted = [](bool two) { return std::make_shared<InvertedSawWaveIcon>(two); };
    const auto square = [](bool two) { return std::make_shared<SquareWaveIcon>(two); };
    // Triangle peaks lie at quarter periods: 15 + 70 / 4 = 32.5 for one period and 15 + 35 / 4 =
    // 23.75 for two. The inverted saw's two forms differ at their ends: one period starts on the
    // upper line and finishes with a vertical, while two periods start with a vertical and finish
    // on the lower line.
    const Case cases[] = {
        {"tri", tri, false, corners({{15, 20}, {32.5f, 10}, {67.5f, 30}, {85, 20}})},
        {"tri", tri, true,
         corners({{15, 20}, {23.75f, 10}, {41.25f, 30}, {58.75f, 10}, {76.25f, 30}, {85, 20}})},
        {"saw", saw, false, corners({{15, 30}, {85, 10}, {85, 30}})},
        {"saw", saw, true, corners({{15, 30}, {50, 10}, {50, 30}, {85, 10}, {85, 30}})},
        {"inverted saw", inverted, false, corners({{15, 10}, {85, 30}, {85, 10}})},
        {"inverted saw", inverted, true, corners({{15, 30}, {15, 10}, {50, 30}, {50, 10}, {85, 30}})},
        {"square", square, false, corners({{15, 20}, {15, 10}, {50, 10}, {50, 30}, {85, 30}, {85, 20}})},
        {"square", square, true,
         corners({{15, 20},
                  {15, 10},
                  {32.5f, 10},
                  {32.5f, 30},
                  {50, 30},
                  {50, 10},
                  {67.5f, 10},
                  {67.5f, 30},
                  {85, 30},
                  {85, 20}})},
    };

    for (const auto& c : cases)
        for (const auto origin : {juce::Point<float>{0, 0}, juce::Point<float>{10, 20}})
        {
            SCOPED_TRACE(testing::Message() << c.name << (c.twoPeriods ? ", two periods" : ", one period")
                                            << ", origin " << origin.x << ", " << origin.y);
            const auto icon = c.make(c.twoPeriods);
            // The same corners are expected whatever the wave, with the amount at 0.7 and only the
            // origin added.
            expectElements(icon->getStrokePath({{origin.x, origin.y, 100, 40}, 0.7f}), c.expected, origin);
        }
}

TEST(WaveIcons, SineHas201PointsEndingJustPastATurn)
{
    struct Case
    {
        bool twoPeriods;
        double divisor;
    };
    // At the last sample the angle is 0.995 / 0.15708 = 6.334, slightly more than a full turn of
    // 6.283; with two periods it is 12.669 against 12.566.
    for (const auto c : {Case{false, 0.15707963267948966}, Case{true, 0.07853981633974483}})
    {
        SCOPED_TRACE(c.twoPeriods ? "two periods" : "one period");
        const juce::Rectangle<float> area(10, 20, 100, 40);
        const auto elements = Korvel::Test::lineElements(SineWaveIcon(c.twoPeriods).getStrokePath({area, 0}));
        ASSERT_EQ(elements.size(), 201u);

        // Starts at the middle line, then samples i = 0 .. 199 (so the middle twice).
        EXPECT_TRUE(elements[0].startsSubPath);
        EXPECT_NEAR(elements[0].x, 25, 1e-4);
        EXPECT_NEAR(elements[0].y, 40, 1e-4);
        for (int i = 0; i < 200; ++i)
        {
            // Element 0 is the extra start point, so sample i is element i + 1.
            const auto& e = elements[static_cast<size_t>(i) + 1];
            EXPECT_FALSE(e.startsSubPath);
            EXPECT_NEAR(e.x, 10 + 15 + i * 70.0 / 200, 1e-4) << i;
            // Subtracting the sine makes positive values go up, as screen y grows downwards. The
            // amplitude is 10, a quarter of the height.
            EXPECT_NEAR(e.y, 20 + 20 - 10 * std::sin(i / 200.0 / c.divisor), 1e-4) << i;
        }
        // The last sample is at 0.995 of the wave's width.
        EXPECT_NEAR(elements.back().x, 10 + 15 + 0.995 * 70, 1e-4);
    }

    // Rises (upwards on screen) first: the quarter turn sits on the upper line.
    const auto quarter =
        Korvel::Test::lineElements(SineWaveIcon().getStrokePath({{0, 0, 100, 40}, 0}))[1 + 50];
    // Sample 50 has the angle 0.25 / 0.15708 = 1.5915, just past the quarter turn at 1.5708, so y
    // is about 10.002 and not exactly 10.
    EXPECT_NEAR(quarter.y, 20 - 10 * std::sin(0.25 / 0.15707963267948966), 1e-4);
    EXPECT_LT(quarter.y, 10.01f);
}

TEST(WaveIcons, RandomStepsTruncateTheirLevelsTowardZero)
{
    // On (0, 0, 100, 40): span -20, levels 500, 753, 104, 333, 912, 500 per mille.
    const std::vector<float> levels{20, 15, 28, 24, 12, 20};
    const auto stepX = [](int i, int n)
    { return 15.0f + static_cast<float>(i) * 70.0f / static_cast<float>(n); };
    // Each step adds its left and right end at one level, and the line to the next step draws the
    // vertical. For 333 per mille, -20 * 333 / 1000 is -6.66, which truncates to -6 and gives 30 -
    // 6 = 24; rounding would give 23.
    std::vector<PathElement> expected{{true, 15, 20}};
    for (int i = 0; i < 6; ++i)
    {
        expected.push_back({false, stepX(i, 6), levels[static_cast<size_t>(i)]});
        expected.push_back({false, stepX(i + 1, 6), levels[static_cast<size_t>(i)]});
    }
    expectElements(RandomWaveIcon().getStrokePath({{0, 0, 100, 40}, 0}), expected);

    // Two periods: eleven steps, the last at 543 per mille.
    const auto two = Korvel::Test::lineElements(RandomWaveIcon(true).getStrokePath({{0, 0, 100, 40}, 0}));
    // One start point and two points for each of the eleven steps. The last step therefore
    // occupies elements 21 and 22.
    ASSERT_EQ(two.size(), 23u);
    EXPECT_NEAR(two[21].x, stepX(10, 11), 1e-4);
    // 543 per mille of -20 is -10.86, truncated to -10.
    EXPECT_NEAR(two[21].y, 30 - 10, 1e-4);
    EXPECT_NEAR(two[22].x, 85, 1e-4);

    // Height 41: the lines are 10.25 and 30.75 and the span -20.5 truncates to -20; each product truncates
    // toward zero too (-2080 / 1000 is -2, not -3).
    const std::vector<float> truncated{30.75f - 10, 30.75f - 15, 30.75f - 2,
                                       30.75f - 6,  30.75f - 18, 30.75f - 10};
    const auto tall = Korvel::Test::lineElements(RandomWaveIcon().getStrokePath({{0, 0, 100, 41}, 0}));
    ASSERT_EQ(tall.size(), 13u);
    for (size_t i = 0; i < truncated.size(); ++i)
        EXPECT_NEAR(tall[1 + 2 * i].y, truncated[i], 1e-4) << i;
}
} // namespace
} // namespace Korvel::UI
