#include "SkinCanvas.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

namespace Korvel::UI::Testing
{
namespace
{
const auto orange = toJuceColour(Colors::orange);
const auto background = toJuceColour(Colors::background);
const auto textColour = toJuceColour(Colors::text);

ContainerSkinData container(juce::Rectangle<float> bounds, juce::Colour colour, float activity = 1.0f)
{
    ContainerSkinData data;
    data.bounds = bounds;
    data.colour = colour;
    data.activity = activity;
    return data;
}
} // namespace

TEST(DefaultSkinBackground, GradientRunsFromLighterTopToBackgroundBottom)
{
    SkinCanvas canvas(200, 100);
    canvas.skin().drawBackground(canvas.graphics(), {0.0f, 0.0f, 200.0f, 100.0f});
    for (const int x : {0, 100, 199})
    {
        EXPECT_TRUE(colourNear(canvas.at(x, 0), juce::Colour(0xff272727)));
        EXPECT_TRUE(colourNear(canvas.at(x, 99), juce::Colour(0xff1d1d1d)));
    }
}

TEST(DefaultSkinSection, TintAlphaFollowsActivity)
{
    // bounds (0, 0, 200, 100) at unit 2: inner (3, 3, 194, 94); the tint runs from row 3 to row 94.
    struct Case
    {
        float activity;
        int topAlpha;
        int bottomAlpha;
    };
    for (const auto& c : {Case{0.0f, 115, 46}, Case{1.0f, 128, 51}})
    {
        SCOPED_TRACE(c.activity);
        SkinCanvas canvas(200, 100);
        auto data = container({0.0f, 0.0f, 200.0f, 100.0f}, orange, c.activity);
        canvas.skin().drawSection(canvas.graphics(), data);
        EXPECT_TRUE(colourNear(canvas.at(100, 3), over(background, orange.withAlpha(juce::uint8(c.topAlpha)))));
        // Past the tint's end (the inner height, 94) the end colour holds down to the inner bottom.
        EXPECT_TRUE(colourNear(canvas.at(100, 95), over(background, orange.withAlpha(juce::uint8(c.bottomAlpha)))));
    }
}

TEST(DefaultSkinSection, OnlyAPathCastsShadows)
{
    const juce::Rectangle<float> bounds(20.0f, 20.0f, 100.0f, 60.0f);
    {
        SkinCanvas canvas(160, 120);
        auto data = container(bounds, orange);
        canvas.skin().drawSection(canvas.graphics(), data);
        // Inner rectangle (23, 23, 94, 54): everything outside it stays transparent.
        for (const auto& p : {juce::Point<int>(21, 50), juce::Point<int>(118, 50), juce::Point<int>(70, 21),
                              juce::Point<int>(70, 78), juce::Point<int>(122, 84), juce::Point<int>(10, 10)})
            EXPECT_EQ(canvas.at(p.x, p.y).getAlpha(), 0) << p.toString();
    }
    {
        SkinCanvas canvas(160, 120);
        auto data = container(bounds, orange);
        data.path.addRectangle(bounds);
        canvas.skin().drawSection(canvas.graphics(), data);
        // The path itself is filled (no inset) and a dark shadow lies below and to the right of it.
        EXPECT_EQ(canvas.at(21, 50).getAlpha(), 255);
        for (const auto& p : {juce::Point<int>(70, 81), juce::Point<int>(120, 50)})
        {
            const auto shadow = canvas.at(p.x, p.y);
            EXPECT_GT(shadow.getAlpha(), 30) << p.toString();
            EXPECT_LT(shadow.getBrightness(), 0.2f) << p.toString();
        }
        // Above it only the faint light one.
        EXPECT_LT(canvas.at(70, 18).getAlpha(), 60);
    }
}

TEST(DefaultSkinDraggable, TitleStripAndGripDots)
{
    // Unit 2: title height 36, border 3. Strip (3, 3, 294, 36); grip (276, 15, 6, 12); dots 4.5 across,
    // centred at x 282.75 and 288.75, y 15, 21 and 27.
    const juce::Rectangle<float> bounds(0.0f, 0.0f, 300.0f, 120.0f);
    SkinCanvas section(300, 120);
    auto sectionData = container(bounds, orange);
    section.skin().drawSection(section.graphics(), sectionData);

    SkinCanvas canvas(300, 120);
    auto data = container(bounds, orange);
    canvas.skin().drawDraggable(canvas.graphics(), data);

    EXPECT_TRUE(colourNear(canvas.at(100, 20), over(section.at(100, 20), orange.withAlpha(juce::uint8(0x33)))));
    EXPECT_TRUE(colourNear(canvas.at(100, 60), section.at(100, 60))) << "below the strip";

    for (const int x : {282, 288})
        for (const int y : {15, 21, 26})
            EXPECT_TRUE(colourNear(canvas.at(x, y), textColour)) << x << ", " << y;
    // Between the columns and between the rows: no dot.
    for (const auto& p : {juce::Point<int>(285, 15), juce::Point<int>(282, 17), juce::Point<int>(276, 21),
                          juce::Point<int>(294, 21)})
        EXPECT_LT(canvas.at(p.x, p.y).getBlue(), 100) << p.toString();
}

TEST(DefaultSkinSlot, StripOnlyWithAColourAndPlusGrowsOnHover)
{
    // Unit 4: border 6, r 16; inner (6, 6, 188, 108); strip 24 high at the bottom.
    const auto render = [](juce::Colour colour, float hover, SkinCanvas& canvas) {
        SlotSkinData slot{{0.0f, 0.0f, 200.0f, 120.0f}, colour, hover};
        canvas.skin().drawSlot(canvas.graphics(), slot);
    };
    const auto darkGrey = toJuceColour(Colors::darkGrey);

    SkinCanvas coloured(200, 120, 4.0f);
    render(orange, 0.0f, coloured);
    EXPECT_TRUE(colourNear(coloured.at(100, 105), over(darkGrey, orange.withAlpha(juce::uint8(0x33)))));

    SkinCanvas plain(200, 120, 4.0f);
    render(juce::Colour(), 0.0f, plain);
    EXPECT_TRUE(colourNear(plain.at(100, 105), darkGrey));

    // The plus: 0.6 of the control title height (48 at unit 4), growing by half a line (1.5) on hover.
    SkinCanvas hovered(200, 120, 4.0f);
    render(juce::Colour(), 1.0f, hovered);
    const auto barLength = [&](const SkinCanvas& canvas) {
        float length = 0.0f;
        for (int x = 10; x < 190; ++x)
            length += (canvas.at(x, 60).getRed() - darkGrey.getRed()) / float(textColour.getRed() - darkGrey.getRed());
        return length;
    };
    EXPECT_NEAR(barLength(plain), 28.8f, 0.3f);
    EXPECT_NEAR(barLength(hovered) - barLength(plain), 1.5f, 0.2f);
}

TEST(DefaultSkinBox, OutlineOnlyWithAlphaByActivity)
{
    // Unit 4: d 8, a line 3 wide centred on x = 8 and y = 8: pixels 7 and 8 fully covered.
    for (const auto& [activity, alpha] : {std::pair{0.0f, 102}, std::pair{1.0f, 128}})
    {
        SkinCanvas canvas(200, 100, 4.0f);
        auto data = container({50.0f, 50.0f, 120.0f, 80.0f}, orange, activity);
        canvas.skin().drawBox(canvas.graphics(), data);
        // The outline starts at (d, d) whatever the bounds' origin.
        EXPECT_TRUE(colourNear(canvas.at(60, 8), orange.withAlpha(juce::uint8(alpha))));
        EXPECT_TRUE(colourNear(canvas.at(7, 40), orange.withAlpha(juce::uint8(alpha))));
        EXPECT_EQ(canvas.at(60, 40).getAlpha(), 0) << "not filled";
        EXPECT_EQ(canvas.at(60, 4).getAlpha(), 0);
    }
}
} // namespace Korvel::UI::Testing
