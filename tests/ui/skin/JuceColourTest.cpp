/*
 * Checks that the conversion to juce::Colour hands over red, green, blue and alpha unchanged and
 * in their places.
 */
#include "ui/skin/JuceColour.h"

#include "ui/layout/Colors.h"

#include <gtest/gtest.h>

namespace Korvel::UI
{
namespace
{
TEST(JuceColour, KeepsEveryChannelInPlace)
{
    struct Case
    {
        Color colour;
        juce::uint8 red, green, blue, alpha;
    };
    // The channels 1, 2, 3, 4 all differ, so a swap would show. Alpha 0 must not wipe the other
    // channels, and a default Color is opaque black.
    const Case cases[] = {
        {Colors::blue, 0, 184, 248, 255},
        {Colors::white, 238, 226, 223, 255},
        {Colors::background, 29, 29, 29, 255},
        {Color{1, 2, 3, 4, true}, 1, 2, 3, 4},
        {Color{255, 0, 128, 0, true}, 255, 0, 128, 0},
        {Color{}, 0, 0, 0, 255},
    };
    for (const auto& c : cases)
    {
        const auto colour = toJuceColour(c.colour);
        EXPECT_EQ(colour.getRed(), c.red);
        EXPECT_EQ(colour.getGreen(), c.green);
        EXPECT_EQ(colour.getBlue(), c.blue);
        EXPECT_EQ(colour.getAlpha(), c.alpha);
    }
}
} // namespace
} // namespace Korvel::UI
