/*
 * Draws combo boxes, popup menus, value visualizers, keyboard keys and wheels through the skin and
 * checks the result pixel by pixel. A test fills a skin data record, passes it with the canvas's
 * graphics to one draw method, then reads pixels back with at() or asks whether the canvas is
 * untouched. Cases that are compared get a canvas of their own, because drawing adds to what is
 * already there. The sampled positions are worked out by hand from the bounds and from the sizes
 * at unit 2, so a change to either moves the points to sample.
 */
#include "SkinCanvas.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <limits>

namespace Korvel::UI::Testing
{
namespace
{
const auto blue = toJuceColour(Colors::blue);
const auto orange = toJuceColour(Colors::orange);
} // namespace

TEST(DefaultSkinComboBox, PillWithTextAndNothingWithoutColour)
{
    juce::ComboBox box;
    box.addItem("MMM", 1);
    box.setSelectedId(1, juce::dontSendNotification);
    ComboBoxSkinData data;
    data.bounds = {0.0f, 0.0f, 200.0f, 60.0f};
    data.comboBox = &box;

    // The default juce::Colour is transparent black, while the second one keeps blue's channels
    // and has only its alpha at 0. Both must suppress the drawing, so the alpha decides and not
    // the colour channels.
    for (const auto hidden : {juce::Colour(), blue.withAlpha(juce::uint8(0))})
    {
        SkinCanvas canvas(200, 60);
        data.colour = hidden;
        canvas.skin().drawComboBox(canvas.graphics(), data);
        EXPECT_TRUE(canvas.isUntouched());
    }

    // Unit 2: a pill 36 high (1.5 font heights) centred in the 60-px box; the text in the middle.
    SkinCanvas canvas(200, 60);
    data.colour = blue;
    canvas.skin().drawComboBox(canvas.graphics(), data);
    // The face is two thirds of blue: 184 x 2/3 is about 122 and 248 x 2/3 about 165. Column 12 is
    // close to the left end, so the pill has to fill the width of the box.
    EXPECT_TRUE(colourNear(canvas.at(12, 30), juce::Colour(0, 122, 165)));
    // Centred on row 30, the pill covers rows 12 to 48. Rows 8 and 52 are 4 px beyond it and must
    // stay fully transparent.
    EXPECT_EQ(canvas.at(100, 8).getAlpha(), 0);
    EXPECT_EQ(canvas.at(100, 52).getAlpha(), 0);
    // The face has no red, so a red channel above 100 can only come from the text. Counting over
    // 80 columns keeps the check independent of the exact glyph shapes.
    int text = 0;
    for (int x = 60; x < 140; ++x)
        text += canvas.at(x, 30).getRed() > 100 ? 1 : 0;
    EXPECT_GT(text, 0);
}

TEST(DefaultSkinPopupMenu, ItemColourDarkensUnlessTickedAndHighlighted)
{
    struct Case
    {
        bool ticked;
        bool highlighted;
        juce::Colour expected;
    };
    // The two darkenings multiply. Without the highlight the colour drops to two thirds (255 to
    // 170), without the tick to half (255 to 127), and without both to a third (255 to 84).
    for (const auto& c : {Case{true, true, juce::Colour(255, 166, 0)}, Case{true, false, juce::Colour(170, 110, 0)},
                          Case{false, true, juce::Colour(127, 83, 0)}, Case{false, false, juce::Colour(84, 55, 0)}})
    {
        SCOPED_TRACE(testing::Message() << "ticked " << c.ticked << ", highlighted " << c.highlighted);
        SkinCanvas canvas(200, 30);
        PopupMenuItemSkinData item;
        item.bounds = {0.0f, 0.0f, 200.0f, 30.0f};
        item.itemColour = orange;
        item.isTicked = c.ticked;
        item.isHighlighted = c.highlighted;
        canvas.skin().drawPopupMenuItem(canvas.graphics(), item);
        EXPECT_TRUE(colourNear(canvas.at(100, 15), c.expected));
    }
}

TEST(DefaultSkinPopupMenu, ChevronOnlyForSubMenus)
{
    // Unit 2: chevron 9.6 across, its point at (192.8, 15).
    for (const bool hasSubMenu : {false, true})
    {
        SkinCanvas canvas(200, 30);
        PopupMenuItemSkinData item;
        item.bounds = {0.0f, 0.0f, 200.0f, 30.0f};
        item.itemColour = orange;
        item.isTicked = true;
        item.isHighlighted = true;
        item.hasSubMenu = hasSubMenu;
        canvas.skin().drawPopupMenuItem(canvas.graphics(), item);
        // The pixel lies just inside the chevron's point. The ticked and highlighted item is plain
        // orange with no blue in it, so a high blue value means the chevron was drawn. Comparing
        // with hasSubMenu checks both its presence and its absence.
        EXPECT_EQ(canvas.at(191, 14).getBlue() > 150, hasSubMenu);
    }
}

TEST(DefaultSkinPopupMenu, BackgroundIsThePlainBackgroundColour)
{
    SkinCanvas canvas(200, 100);
    ContainerSkinData data;
    // The bounds leave a margin inside the canvas so that the shadow has room to show.
    data.bounds = {10.0f, 10.0f, 150.0f, 70.0f};
    data.colour = orange;
    canvas.skin().drawPopupMenuBackground(canvas.graphics(), data);
    // The record's colour is orange, yet the background colour is expected: the menu's plate does
    // not take its colour from the record.
    EXPECT_TRUE(colourNear(canvas.at(80, 40), toJuceColour(Colors::background)));
    // The plate ends at y = 10 + 70 = 80, so row 81 is the first row or so beneath it, where only
    // the shadow can leave alpha.
    EXPECT_GT(canvas.at(80, 81).getAlpha(), 30) << "shadow below";
}

namespace
{
// data.values points into the values vector of the same object, so the fixture has to stay alive
// while the record is drawn, and a copy's record would still point at the original's numbers. The
// activity keeps the record's default, with which the bars are expected to show.
struct VisualizerFixture
{
    explicit VisualizerFixture(std::vector<float> newValues) : values(std::move(newValues))
    {
        // Unit 2: face inset 0.75, gap 1.5; three bars 40 apart and 38.5 wide; the origin line at y 50.
        data.bounds = {0.0f, 0.0f, 120.0f, 100.0f};
        data.colour = blue;
        data.numValues = values.size();
        data.values = values.data();
        data.minimum = 0.0f;
        data.maximum = 1.0f;
        data.origin = 0.5f;
    }

    std::vector<float> values;
    ValueVisualizerSkinData data;
};
} // namespace

TEST(DefaultSkinValueVisualizer, BarsGrowFromTheOriginOnlyWhenFullyActive)
{
    // Value 0.75 rises from the origin by a quarter of the height, 0.25 hangs as far, 0.5 draws nothing.
    VisualizerFixture fixture({0.75f, 0.25f, 0.5f});
    SkinCanvas canvas(120, 100);
    canvas.skin().drawValueVisualizer(canvas.graphics(), fixture.data);
    // Columns 20, 60 and 100 are the middles of the three bars. Rows 37 and 62 are the middles of
    // the quarters above and below the origin line, rows 25 to 50 and 50 to 75, so each bar is
    // tested on its own side and on the opposite one.
    EXPECT_TRUE(colourNear(canvas.at(20, 37), blue));
    EXPECT_EQ(canvas.at(20, 62).getAlpha(), 0);
    EXPECT_EQ(canvas.at(20, 24).getAlpha(), 0) << "a quarter high, less the gap";
    EXPECT_TRUE(colourNear(canvas.at(60, 62), blue));
    EXPECT_EQ(canvas.at(60, 37).getAlpha(), 0);
    EXPECT_EQ(canvas.at(60, 76).getAlpha(), 0);
    EXPECT_EQ(canvas.at(100, 37).getAlpha(), 0);
    EXPECT_EQ(canvas.at(100, 62).getAlpha(), 0);
}

TEST(DefaultSkinValueVisualizer, NothingWithoutValuesActivityOrRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float activity;
        float minimum;
        float maximum;
        bool hasValues;
    };
    // Activity 0.999 shows that the bars do not fade in but need the full 1. The range 0.5 to 0.5
    // has no span to divide by, and infinite or NaN limits give no finite position.
    for (const auto& c : {Case{"activity 0.999", 0.999f, 0.0f, 1.0f, true}, Case{"activity 0", 0.0f, 0.0f, 1.0f, true},
                          Case{"no values", 1.0f, 0.0f, 1.0f, false}, Case{"empty range", 1.0f, 0.5f, 0.5f, true},
                          Case{"infinite range", 1.0f, -inf, 1.0f, true}, Case{"range NaN", 1.0f, nan, 1.0f, true}})
    {
        SCOPED_TRACE(c.name);
        // The first two values would draw bars with the fixture's own settings, so an untouched
        // canvas is the effect of the case's setting.
        VisualizerFixture fixture({0.75f, 0.25f, nan});
        fixture.data.activity = c.activity;
        fixture.data.minimum = c.minimum;
        fixture.data.maximum = c.maximum;
        // The count stays at 3, so the null pointer itself has to stop the drawing.
        if (!c.hasValues)
            fixture.data.values = nullptr;
        SkinCanvas canvas(120, 100);
        canvas.skin().drawValueVisualizer(canvas.graphics(), fixture.data);
        EXPECT_TRUE(canvas.isUntouched());
    }
}

TEST(DefaultSkinValueVisualizer, BackgroundIsAHalfColourPlate)
{
    SkinCanvas canvas(120, 100);
    // The plate does not need values: it is drawn here for an empty list.
    VisualizerFixture fixture({});
    canvas.skin().drawValueVisualizerBackground(canvas.graphics(), fixture.data);
    // Half of blue: 184 / 2 = 92 and 248 / 2 = 124.
    EXPECT_TRUE(colourNear(canvas.at(60, 50), juce::Colour(0, 92, 124)));
    // The inner shadow darkens the plate below its top edge.
    EXPECT_LT(canvas.at(60, 2).getGreen(), 80);
}

TEST(DefaultSkinKeyboard, WhiteKeyLosesShineAndBottomEdgeAtTheSlightestPress)
{
    // A hovered white key is dark enough for its shine to show.
    const auto render = [](float click, SkinCanvas& canvas) {
        KeyboardSkinData key;
        key.bounds = {0.0f, 0.0f, 40.0f, 100.0f};
        key.colour = blue;
        key.hover = 1.0f;
        key.click = click;
        canvas.skin().drawKeyboardKey(canvas.graphics(), key);
    };
    SkinCanvas resting(40, 100);
    SkinCanvas touched(40, 100);
    // Only the click differs between the two pictures, so a difference between them comes from the
    // press, even at 0.01.
    render(0.0f, resting);
    render(0.01f, touched);
    EXPECT_GT(resting.at(20, 5).getRed() - touched.at(20, 5).getRed(), 5) << "shine";
    // The edge: the last 4 rows fade into the background colour.
    EXPECT_LT(resting.at(20, 98).getBrightness(), touched.at(20, 98).getBrightness() - 0.25f) << "bottom edge";
    EXPECT_TRUE(colourNear(resting.at(20, 90), touched.at(20, 90), 3)) << "above the edge";
}

TEST(DefaultSkinKeyboard, PressedKeyTurnsBlueAndDropsItsTop)
{
    SkinCanvas canvas(40, 100);
    KeyboardSkinData key;
    key.bounds = {0.0f, 0.0f, 40.0f, 100.0f};
    key.click = 1.0f;
    canvas.skin().drawKeyboardKey(canvas.graphics(), key);
    EXPECT_TRUE(colourNear(canvas.at(20, 50), blue, 8));
    // At full click the top sinks by 3 px, so rows 0 to 2 are clear and row 1 lies among them.
    EXPECT_EQ(canvas.at(20, 1).getAlpha(), 0) << "top lowered by the border (3)";
}

TEST(DefaultSkinWheel, ThumbTouchesTheEdgeOfItsValue)
{
    struct Case
    {
        float value;
        int thumbRow;
        int greyRow;
    };
    // Value 0 puts the thumb on the bottom row, value 1 on the top row and 0.5 across the middle.
    // The grey rows also limit the thumb's height: at value 1 row 21 is track again, so the thumb
    // covers at most rows 0 to 20.
    for (const auto& c : {Case{0.0f, 99, 78}, Case{1.0f, 0, 21}, Case{0.5f, 50, 30}})
    {
        SCOPED_TRACE(c.value);
        SkinCanvas canvas(20, 100);
        WheelSkinData wheel;
        wheel.bounds = {0.0f, 0.0f, 20.0f, 100.0f};
        wheel.value = c.value;
        canvas.skin().drawWheels(canvas.graphics(), wheel);
        EXPECT_TRUE(colourNear(canvas.at(10, c.thumbRow), blue));
        EXPECT_TRUE(colourNear(canvas.at(10, c.greyRow), toJuceColour(Colors::darkGrey)));
    }
}
} // namespace Korvel::UI::Testing
