/*
 * Pins down the pure functions that turn opacities, magnitudes, gain bounds, channel numbers and
 * axis values into what the displays draw. The tests share no state and need no component: literal
 * inputs go in, and the expected results fix rounding, clamping and the direction of the scale.
 */
#include "ui/displays/DisplayMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace DisplayMath = Korvel::UI::DisplayMath;

TEST(DisplayMath, AlphaBytesRoundAndClampAtTheEnds)
{
    // An alpha is clamped to 0..1, NaN counting as 0, and then becomes the nearest of 255 steps.
    // 0.41 gives 104.55 and so 105, where truncation would give 104; 0.3625 gives 92.44 and so 92.
    struct Case
    {
        float alpha;
        int byte;
    };
    const Case cases[] = {{-1.0f, 0},   {0.0f, 0},   {std::nanf(""), 0}, {1.0f, 255},   {7.0f, 255},
                          {0.41f, 105}, {0.4f, 102}, {0.1f, 26},         {0.1375f, 35}, {0.3625f, 92}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayMath::alphaByte(c.alpha), c.byte) << c.alpha;
}

TEST(DisplayMath, MagnitudesBelowMinus100DecibelsAreDrawnAtMinus100)
{
    // Zero and negative magnitudes have no logarithm, so both land on the floor; above it the
    // value is 20 * log10(magnitude).
    EXPECT_FLOAT_EQ(DisplayMath::decibels(0.0f), -100.0f);
    EXPECT_FLOAT_EQ(DisplayMath::decibels(-1.0f), -100.0f);
    EXPECT_FLOAT_EQ(DisplayMath::decibels(1.0f), 0.0f);
    EXPECT_NEAR(DisplayMath::decibels(2.0f), 6.0206f, 1e-4f);
    // -100 dB sits below the bottom of a ±24 scale, outside the area.
    EXPECT_GT(DisplayMath::heightOf(DisplayMath::decibels(0.0f), -24.0f, 24.0f, 300.0f), 300.0f);
    // Heights grow downwards: (1 - (0 + 24) / 48) * 300 = 150, while -100 dB gives 775.
    EXPECT_FLOAT_EQ(DisplayMath::heightOf(0.0f, -24.0f, 24.0f, 300.0f), 150.0f);
}

TEST(DisplayMath, OnlyFiniteUnequalBoundsMakeAnAxis)
{
    // A reversed range is usable because a scale may run upside down. Equal bounds would leave a
    // span of zero to divide by.
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(DisplayMath::isUsableRange(-24.0f, 24.0f));
    EXPECT_TRUE(DisplayMath::isUsableRange(24.0f, -24.0f));
    for (auto [a, b] : {std::pair{0.0f, 0.0f}, {std::nanf(""), 1.0f}, {0.0f, inf}, {-inf, 0.0f}})
        EXPECT_FALSE(DisplayMath::isUsableRange(a, b)) << a << " " << b;
}

TEST(DisplayMath, EachFurtherChannelCurveIsATenthLighter)
{
    const juce::Colour blue(0xff00b8f8);
    const auto first = DisplayMath::channelCurveColour(blue, 0);
    const auto second = DisplayMath::channelCurveColour(blue, 1);
    EXPECT_NEAR(first.getRed(), blue.getRed(), 1);
    EXPECT_NEAR(first.getGreen(), blue.getGreen(), 1);
    EXPECT_NEAR(first.getBlue(), blue.getBlue(), 1);
    EXPECT_NEAR(second.getLightness(), blue.getLightness() + 0.1f, 0.01f);
    EXPECT_NEAR(second.getHue(), blue.getHue(), 0.01f);

    EXPECT_EQ(DisplayMath::channelCurveColour(blue.withAlpha(0.3f), 0).getAlpha(), 255)
        << "curves are opaque";
    // Transparency survives only at zero: alpha 0.3 becomes opaque, alpha 0 stays invisible.
    EXPECT_EQ(DisplayMath::channelCurveColour(blue.withAlpha(0.0f), 1).getAlpha(), 0);
}

TEST(DisplayMath, NumbersAreWrittenInTheShortestForm)
{
    // Six significant digits at most, so 1234567 switches to an exponent and is rounded.
    const std::pair<float, const char*> cases[] = {{-90.0f, "-90"},
                                                   {12.0f, "12"},
                                                   {24.0f, "24"},
                                                   {0.5f, "0.5"},
                                                   {100.0f, "100"},
                                                   {0.0f, "0"},
                                                   {1234567.0f, "1.23457e+06"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(DisplayMath::shortestText(value), juce::String(text)) << value;
}
