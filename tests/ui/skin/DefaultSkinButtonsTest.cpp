/*
 * Draws buttons, their modulation outline and radio controls with the default skin into an
 * in-memory canvas, then checks single pixels and the areas handed to recording icons. Fixtures
 * fill a skin data record, the matching draw call paints it, and sample points are chosen to lie
 * clearly on the face, track, text or shadow. Expected colours tell the states apart: one face
 * colour for a flat button that is on, another for a raised face, and a darker one for the radio
 * track.
 */
#include "SkinCanvas.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <cmath>
#include <limits>

namespace Korvel::UI::Testing
{
namespace
{
const auto blue = toJuceColour(Colors::blue);

// The record points at the button in the same object, so a copied fixture would still refer to the
// original's button. Tests build it in place and keep it alive until the draw is done.
struct ButtonFixture
{
    explicit ButtonFixture(bool isOn, int kind = 0, std::vector<juce::String> texts = {})
    {
        button.setToggleState(isOn, juce::dontSendNotification);
        data.bounds = {20.0f, 20.0f, 100.0f, 60.0f};
        data.colour = blue;
        data.kind = kind;
        data.texts = std::move(texts);
        data.button = &button;
    }

    juce::TextButton button;
    ButtonSkinData data;
};

// Pixels of the text colour (red 248) on the blue face (red 0), away from the edges.
int textPixels(const SkinCanvas& canvas)
{
    // Scans 10 px inside the face, which covers x 20 to 120 and y 20 to 80. A threshold of 100 out
    // of 248 also counts antialiased pixels about 40 percent covered by text.
    int count = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 110; ++x)
            count += canvas.at(x, y).getRed() > 100 ? 1 : 0;
    return count;
}
} // namespace

TEST(DefaultSkinButton, ToggleOnIsFlatWithoutOuterShadow)
{
    SkinCanvas canvas(140, 100);
    ButtonFixture on(true);
    canvas.skin().drawButton(canvas.graphics(), on.data);
    EXPECT_TRUE(colourNear(canvas.at(70, 50), juce::Colour(0, 147, 198)));
    // The face ends at y 80 and x 120, so these two points lie just below it and just right of it,
    // where an outer shadow would show.
    EXPECT_EQ(canvas.at(70, 82).getAlpha(), 0);
    EXPECT_EQ(canvas.at(122, 50).getAlpha(), 0);
}

TEST(DefaultSkinButton, ToggleOffIsRaisedOverAShadow)
{
    SkinCanvas canvas(140, 100);
    ButtonFixture off(false);
    canvas.skin().drawButton(canvas.graphics(), off.data);
    EXPECT_TRUE(colourNear(canvas.at(70, 50), juce::Colour(0, 122, 165)));
    // The gradient starts from the full colour at the top edge.
    EXPECT_GT(canvas.at(70, 20).getBlue(), 200);
    EXPECT_GT(canvas.at(70, 81).getAlpha(), 30);
    EXPECT_LT(canvas.at(70, 81).getBrightness(), 0.2f);
}

TEST(DefaultSkinButton, OnlyPlainButtonsShowTheOnLookButEveryKindSwitchesText)
{
    struct Case
    {
        int kind;
        bool isOn;
        bool looksOn;
    };
    // Kind 0 follows the toggle state in its look. Kinds 1 and 2 keep the off look even when on,
    // while their text still changes.
    for (const auto& c : {Case{0, false, false}, Case{0, true, true}, Case{1, false, false}, Case{1, true, false},
                          Case{2, false, false}, Case{2, true, false}})
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.isOn ? " on" : " off"));
        // The on text is visible, the off text empty: text shows exactly when the button is on.
        SkinCanvas canvas(140, 100);
        ButtonFixture fixture(c.isOn, c.kind, {"", "MMM"});
        canvas.skin().drawButton(canvas.graphics(), fixture.data);
        // Sampled 10 px from the left edge, because the text shown in the on cases could cover the
        // face nearer the centre.
        EXPECT_TRUE(colourNear(canvas.at(30, 50), c.looksOn ? juce::Colour(0, 147, 198) : juce::Colour(0, 122, 165)));
        EXPECT_EQ(textPixels(canvas) > 0, c.isOn);
    }
}

TEST(DefaultSkinButton, OneTextOrTheButtonNameShowsInBothStates)
{
    for (const bool isOn : {false, true})
    {
        SkinCanvas single(140, 100);
        ButtonFixture withText(isOn, 0, {"MMM"});
        single.skin().drawButton(single.graphics(), withText.data);
        EXPECT_GT(textPixels(single), 0) << isOn;

        SkinCanvas named(140, 100);
        // No texts are passed, which leaves the button's name as the only text to draw.
        ButtonFixture withName(isOn);
        withName.button.setName("MMM");
        named.skin().drawButton(named.graphics(), withName.data);
        EXPECT_GT(textPixels(named), 0) << isOn;
    }
}

TEST(DefaultSkinButton, IconFollowsToggleStateInsideTheFace)
{
    for (const bool isOn : {false, true})
    {
        SkinCanvas canvas(140, 100, 2.0f);
        ButtonFixture fixture(isOn);
        auto offIcon = std::make_shared<RecordingIcon>();
        auto onIcon = std::make_shared<RecordingIcon>();
        // The off icon comes first and the on icon second, the same order as the texts.
        fixture.data.icons = {offIcon, onIcon};
        fixture.data.hover = 1.0f;
        canvas.skin().drawButton(canvas.graphics(), fixture.data);

        const auto& drawn = isOn ? *onIcon : *offIcon;
        const auto& other = isOn ? *offIcon : *onIcon;
        // An assertion that stops the test, since the lines below read the first stroke call.
        ASSERT_EQ(drawn.strokeCalls.size(), 1u);
        EXPECT_TRUE(other.strokeCalls.empty());
        // Grown by 0.75 on hover; 12 px high (6 units), centred vertically.
        const auto area = drawn.strokeCalls[0].area;
        // Growing by 0.75 on each side moves the left edge from 20 to 19.25 and widens 100 to
        // 101.5. The height stays at 12 and the centre at 20 + 60 / 2 = 50.
        EXPECT_FLOAT_EQ(area.getX(), 19.25f);
        EXPECT_FLOAT_EQ(area.getWidth(), 101.5f);
        EXPECT_FLOAT_EQ(area.getHeight(), 12.0f);
        EXPECT_FLOAT_EQ(area.getCentreY(), 50.0f);
        EXPECT_EQ(drawn.strokeCalls[0].amount, 0.0f);
    }
}

TEST(DefaultSkinButton, IncrementButtonMarksTheRecord)
{
    SkinCanvas canvas(140, 100);
    ButtonFixture fixture(true);
    // The fixture is on and starts as kind 0, which would give the on look. The off look below
    // therefore shows that the call sets the kind before it draws.
    canvas.skin().drawIncrementButton(canvas.graphics(), fixture.data);
    EXPECT_EQ(fixture.data.kind, 1);
    EXPECT_TRUE(colourNear(canvas.at(70, 50), juce::Colour(0, 122, 165))) << "off look";
}

TEST(DefaultSkinButtonModulation, EachChannelLightsItsOwnSliceOfTheOutline)
{
    // Unit 4: a 3-px line along the inside of (20, 20, 200, 60); two channels split it at x = 120.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<float> values;
        float activity;
        int leftAlpha;
        int rightAlpha;
    };
    // Values are limited to 0 to 1, so -0.5 gives alpha 0 and 1.5 gives 255, while 0.5 gives
    // 127.5, rounded to 128. A NaN counts as 0 and leaves the other channel alone. No activity, or
    // no values, draws nothing.
    for (const auto& c : {Case{{-0.5f, 1.5f}, 1.0f, 0, 255}, Case{{0.5f, 1.0f}, 1.0f, 128, 255},
                          Case{{nan, 1.0f}, 1.0f, 0, 255}, Case{{1.0f, 1.0f}, 0.0f, 0, 0}, Case{{}, 1.0f, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "values " << c.values.size() << ", activity " << c.activity);
        SkinCanvas canvas(240, 100, 4.0f);
        juce::TextButton button;
        ButtonSkinData data;
        data.bounds = {20.0f, 20.0f, 200.0f, 60.0f};
        data.colour = blue;
        data.activity = c.activity;
        data.numValues = c.values.size();
        // Only a pointer is stored, so the case's vector has to live until the draw call returns.
        // For the empty case the count of 0 means that the pointer is not to be read.
        data.values = c.values.data();
        data.button = &button;
        canvas.skin().drawButtonModulation(canvas.graphics(), data);
        // One point each on the top, side and bottom of the slice. The line fills rows 20 to 22
        // and 77 to 79 and columns 20 to 22, so 21 and 78 are its middle pixels.
        for (const auto& p : {juce::Point<int>(60, 21), juce::Point<int>(21, 50), juce::Point<int>(60, 78)})
            EXPECT_EQ(canvas.at(p.x, p.y).getAlpha(), c.leftAlpha) << p.toString();
        for (const auto& p : {juce::Point<int>(180, 21), juce::Point<int>(218, 50), juce::Point<int>(180, 78)})
            EXPECT_NEAR(canvas.at(p.x, p.y).getAlpha(), c.rightAlpha, 1) << p.toString();
        EXPECT_EQ(canvas.at(120, 50).getAlpha(), 0) << "only the outline";
    }
}

namespace
{
struct RadioFixture
{
    RadioFixture(int kind, size_t count, float position, const juce::String& text)
    {
        data.bounds = {0.0f, 0.0f, 800.0f, 80.0f};
        data.colour = blue;
        data.kind = kind;
        data.selectedPosition = position;
        data.texts.assign(count, text);
    }

    RadioSkinData data;
};

// The brightest red of each cell's text over parts of the control that have no red of their own
// (track, face and dark shadow), which is the text colour's red times the text's alpha.
std::vector<int> textRedPerCell(int kind, size_t count, float position)
{
    // The same control without text serves as a mask: only pixels with no red here are compared,
    // so light edges of the control cannot be taken for text.
    SkinCanvas blank(800, 80, 4.0f);
    RadioFixture blankRadio(kind, count, position, "");
    blank.skin().drawRadioButton(blank.graphics(), blankRadio.data);

    SkinCanvas canvas(800, 80, 4.0f);
    RadioFixture radio(kind, count, position, "HHH");
    canvas.skin().drawRadioButton(canvas.graphics(), radio.data);

    std::vector<int> reds(count, 0);
    // The count has to divide 800 evenly. Four gives cells of 200 and x = 799 falls in cell 3, but
    // three would give cells of 266 and x = 799 would index past the end.
    const int cell = 800 / static_cast<int>(count);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 800; ++x)
            if (blank.at(x, y).getRed() == 0)
                reds[static_cast<size_t>(x / cell)] = std::max(reds[static_cast<size_t>(x / cell)], int(canvas.at(x, y).getRed()));
    return reds;
}
} // namespace

TEST(DefaultSkinRadio, HighlightSpansTwoCellsBetweenChoicesAndTextsFade)
{
    // Unit 4, 4 cells of 200: at 1.5 the face is (300, 0, 200, 80) reduced by the border (6).
    SkinCanvas canvas(800, 80, 4.0f);
    RadioFixture radio(0, 4, 1.5f, "");
    canvas.skin().drawRadioButton(canvas.graphics(), radio.data);
    EXPECT_TRUE(colourNear(canvas.at(400, 40), juce::Colour(0, 122, 165))) << "face";
    EXPECT_TRUE(colourNear(canvas.at(240, 40), juce::Colour(0, 92, 124))) << "track";
    EXPECT_TRUE(colourNear(canvas.at(560, 40), juce::Colour(0, 92, 124))) << "track";

    // Full alpha times 0.4 for cells a whole step away, 0.7 for the two half a step away.
    const auto reds = textRedPerCell(0, 4, 1.5f);
    const int far = juce::roundToInt(248 * 0.4f);
    const int near = juce::roundToInt(248 * 0.7f);
    EXPECT_NEAR(reds[0], far, 2);
    EXPECT_NEAR(reds[1], near, 2);
    EXPECT_NEAR(reds[2], near, 2);
    EXPECT_NEAR(reds[3], far, 2);
}

TEST(DefaultSkinRadio, PageSelectorHighlightIsNotInset)
{
    for (const int kind : {0, 2})
    {
        SkinCanvas canvas(800, 80, 4.0f);
        RadioFixture radio(kind, 4, 1.0f, "");
        canvas.skin().drawRadioButton(canvas.graphics(), radio.data);
        // The face (200, 0, 200, 80): 3 px in from its left edge is face only without the inset.
        EXPECT_EQ(colourNear(canvas.at(203, 40), juce::Colour(0, 122, 165)), kind == 2) << kind;
        // Row 2 lies inside the 6 px border, so the face reaches it only for kind 2.
        EXPECT_EQ(colourNear(canvas.at(300, 2), juce::Colour(0, 122, 165), 12), kind == 2) << kind;
    }
}

TEST(DefaultSkinRadio, MoreIconsThanTextsGiveOneIconCellEach)
{
    SkinCanvas canvas(500, 40);
    RadioSkinData data;
    data.bounds = {0.0f, 0.0f, 500.0f, 40.0f};
    data.colour = blue;
    data.texts = {"a", "b", "c"};
    std::vector<std::shared_ptr<RecordingIcon>> icons;
    // The same pointer goes into both lists: the record draws the icon, and the typed list lets
    // the test read its stroke calls afterwards.
    for (int i = 0; i < 5; ++i)
        data.icons.push_back(icons.emplace_back(std::make_shared<RecordingIcon>()));
    canvas.skin().drawRadioButton(canvas.graphics(), data);

    for (size_t i = 0; i < icons.size(); ++i)
    {
        ASSERT_EQ(icons[i]->strokeCalls.size(), 1u) << i;
        // The cell count is the larger of the two lists: five icons against three texts make cells
        // of 500 / 5 = 100.
        EXPECT_EQ(icons[i]->strokeCalls[0].area, juce::Rectangle<float>(100.0f * float(i), 0.0f, 100.0f, 40.0f));
    }
}

TEST(DefaultSkinRadio, ColumnCellsRunDown)
{
    SkinCanvas canvas(60, 300);
    RadioSkinData data;
    data.bounds = {0.0f, 0.0f, 60.0f, 300.0f};
    data.colour = blue;
    // Kind 1 stacks the cells: 300 / 3 gives 100 px each, and position 2 puts the face on rows 200
    // to 300.
    data.kind = 1;
    data.selectedPosition = 2.0f;
    std::vector<std::shared_ptr<RecordingIcon>> icons;
    for (int i = 0; i < 3; ++i)
        data.icons.push_back(icons.emplace_back(std::make_shared<RecordingIcon>()));
    canvas.skin().drawRadioButton(canvas.graphics(), data);

    for (size_t i = 0; i < icons.size(); ++i)
        EXPECT_EQ(icons[i]->strokeCalls.at(0).area, juce::Rectangle<float>(0.0f, 100.0f * float(i), 60.0f, 100.0f));
    EXPECT_TRUE(colourNear(canvas.at(30, 250), juce::Colour(0, 122, 165))) << "face on the third cell";
    EXPECT_TRUE(colourNear(canvas.at(30, 50), juce::Colour(0, 92, 124))) << "track on the first";
}

TEST(DefaultSkinRadio, NoChoicesDrawTheTrackOnly)
{
    SkinCanvas canvas(400, 40);
    RadioSkinData data;
    data.bounds = {0.0f, 0.0f, 400.0f, 40.0f};
    data.colour = blue;
    canvas.skin().drawRadioButton(canvas.graphics(), data);
    // With neither texts nor icons there is no cell to highlight, so the left, middle and right of
    // the control all show the track colour.
    for (const int x : {20, 200, 380})
        EXPECT_TRUE(colourNear(canvas.at(x, 20), juce::Colour(0, 92, 124))) << x;
}
} // namespace Korvel::UI::Testing
