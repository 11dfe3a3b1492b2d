#include "EditingTestKit.h"

#include "ui/controls/ArrowButtonControl.h"
#include "ui/controls/OnOffButtonControl.h"

#include <gtest/gtest.h>

using namespace Korvel;

namespace
{
// Draws a glyph button's look into a transparent 100 x 100 image, with the amounts the test sets. At 4 pixels
// per unit the stroke is 6 pixels wide, so pixels on its centre line are fully covered.
template <typename Button> struct Probe : Button
{
    using Button::Button;

    juce::Image draw(float click = 0.0f)
    {
        this->skinData.click = click;
        juce::Image image(juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        this->drawInCache(g, {0.0f, 0.0f, 100.0f, 100.0f});
        return image;
    }
};

void expectColour(juce::Colour actual, juce::uint32 argb)
{
    const juce::Colour expected(argb);
    EXPECT_NEAR(actual.getAlpha(), expected.getAlpha(), 1);
    EXPECT_NEAR(actual.getRed(), expected.getRed(), 1);
    EXPECT_NEAR(actual.getGreen(), expected.getGreen(), 1);
    EXPECT_NEAR(actual.getBlue(), expected.getBlue(), 1);
}

class ButtonGlyphTest : public ::testing::Test
{
protected:
    UI::Testing::RecordingSkinAtUnit skin{4.0f};
};
} // namespace

TEST_F(ButtonGlyphTest, ThePowerSymbolIsFaintWhenOffAndDarkensWhenPressed)
{
    Probe<UI::OnOffButtonControl> power;
    power.setSkin(&skin.skin);
    // The stem runs up from the centre (50, 50) to the top of the ring (radius 25) at x = 50.
    const int stemX = 50, stemY = 33;

    expectColour(power.draw().getPixelAt(stemX, stemY), 0x66F8F8F8);
    // The gap in the ring around the stem and the centre stay empty.
    EXPECT_EQ(power.draw().getPixelAt(50, 50).getAlpha(), 0);
    EXPECT_EQ(power.draw().getPixelAt(60, 27).getAlpha(), 0);
    // The ring at the bottom.
    EXPECT_GT(power.draw().getPixelAt(50, 74).getAlpha(), 0);

    power.getButton().setToggleState(true, juce::dontSendNotification);
    expectColour(power.draw().getPixelAt(stemX, stemY), 0xFFF8F8F8);
    expectColour(power.draw(1.0f).getPixelAt(stemX, stemY), 0xFFCECECE);
}

TEST_F(ButtonGlyphTest, AnArrowPointsByItsAngleAndFadesWithActivity)
{
    struct Case
    {
        float angle;
        juce::Point<int> tip, open; // where the chevron's point is, and the middle of its open side
    };
    // A 50-pixel chevron centred in the image: its point 12.5 pixels right of the centre for angle 0, turned
    // clockwise on screen by positive angles.
    for (const auto& c :
         {Case{0.0f, {61, 50}, {39, 50}}, Case{0.5f, {39, 50}, {61, 50}}, Case{0.25f, {50, 61}, {50, 39}}})
    {
        SCOPED_TRACE(c.angle);
        Probe<UI::ArrowButtonControl> arrow(c.angle);
        arrow.setSkin(&skin.skin);
        const auto image = arrow.draw();
        EXPECT_EQ(image.getPixelAt(c.tip.x, c.tip.y).getAlpha(), 255);
        EXPECT_EQ(image.getPixelAt(c.open.x, c.open.y).getAlpha(), 0);
    }

    Probe<UI::ArrowButtonControl> arrow(0.0f);
    arrow.setSkin(&skin.skin);
    // On the upper leg, from (37.5, 25) to the point (62.5, 50).
    const int legX = 50, legY = 37;
    arrow.setActivity(0.0f);
    expectColour(arrow.draw().getPixelAt(legX, legY), 0x66F8F8F8);
    arrow.setActivity(1.0f);
    expectColour(arrow.draw().getPixelAt(legX, legY), 0xFFF8F8F8);
    expectColour(arrow.draw(1.0f).getPixelAt(legX, legY), 0xFFCECECE);
}
