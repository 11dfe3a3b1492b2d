/*
 * Draws knobs, linear sliders, their modulation marks and filter points, and checks the pixels and
 * the calls made to a recording icon. The fixtures pair a real juce::Slider with a record that
 * points to it, so a fixture has to outlive the drawing. Expected positions are derived from that
 * same slider, from its rotary angles or its value position, and then moved into the record's
 * bounds. Face widths are measured by drawing in pure red and counting the pixels of one row.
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
const juce::Colour pureRed(255, 0, 0);
constexpr float pi = juce::MathConstants<float>::pi;

// Pixels of a row dominated by a pure red face: neither the black nor the white shadow looks like that.
int faceRun(const SkinCanvas& canvas, int y, int x0, int x1)
{
    // x1 is exclusive. The result is a count of matching pixels, not a check that they adjoin, so
    // the range has to leave out other red parts of the row.
    int count = 0;
    for (int x = x0; x < x1; ++x)
    {
        const auto c = canvas.at(x, y);
        // The alpha limit drops edge pixels covered less than about half, which turns a fractional
        // width into a whole number. The red limit rejects the black shadow and the green limit
        // the white one.
        count += c.getAlpha() > 128 && c.getRed() > 60 && c.getGreen() < 40 ? 1 : 0;
    }
    return count;
}

struct KnobFixture
{
    explicit KnobFixture(float size, double value = 0.0)
    {
        // With a range of 0 to 1 the value equals its proportion of the turn, so a test can pass
        // the same number here and to angleAt.
        slider.setRange(0.0, 1.0);
        slider.setValue(value, juce::dontSendNotification);
        data.bounds = {0.0f, 0.0f, size, size};
        data.colour = blue;
        data.slider = &slider;
    }

    juce::Slider slider{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox};
    SliderSkinData data;
};

// Interpolates linearly between the slider's start and end angles: 0 gives the start, 1 the end
// and 0.5 the angle halfway. The proportion is not clamped, so callers pass 0 to 1.
float angleAt(const juce::Slider& slider, double proportion)
{
    const auto rotary = slider.getRotaryParameters();
    return rotary.startAngleRadians + float(proportion) * (rotary.endAngleRadians - rotary.startAngleRadians);
}

// Angles run clockwise from the top, hence sine for x and minus cosine for y, which grows
// downwards. Centre (50, 50), radius 32 and angle 0 give (50, 18). The floor picks the pixel that
// contains the point.
juce::Point<int> onCircle(juce::Point<float> centre, float radius, float angle)
{
    return {int(std::floor(centre.x + radius * std::sin(angle))), int(std::floor(centre.y - radius * std::cos(angle)))};
}
} // namespace

TEST(DefaultSkinKnob, PointerSitsInsideTheRingAtTheValuesAngle)
{
    // Bounds 100 x 100 at unit 2: R' 46, pointer 14 wide, its centre 32 from the knob's centre.
    for (const double p : {0.0, 0.5, 1.0})
    {
        SCOPED_TRACE(p);
        SkinCanvas canvas(100, 100);
        KnobFixture knob(100.0f, p);
        canvas.skin().drawKnob(canvas.graphics(), knob.data);
        const float theta = angleAt(knob.slider, p);
        // The pointer's centre lies one pointer width inside the ring: 46 - 14 = 32.
        const auto pointer = onCircle({50.0f, 50.0f}, 32.0f, theta);
        EXPECT_TRUE(colourNear(canvas.at(pointer.x, pointer.y), juce::Colour(0, 122, 165)));
        // The same distance on the opposite side has to be empty, which rules out a pointer that
        // is mirrored or a face that fills the ring.
        const auto mirrored = onCircle({50.0f, 50.0f}, 32.0f, theta + pi);
        EXPECT_EQ(canvas.at(mirrored.x, mirrored.y).getAlpha(), 0);
        // The ring's gap faces the pointer; the ring itself is opposite.
        const auto gap = onCircle({50.0f, 50.0f}, 46.0f, theta);
        const auto ring = onCircle({50.0f, 50.0f}, 46.0f, theta + pi);
        EXPECT_EQ(canvas.at(gap.x, gap.y).getAlpha(), 0);
        EXPECT_TRUE(colourNear(canvas.at(ring.x, ring.y), juce::Colour(0, 122, 165), 40));
    }
}

TEST(DefaultSkinKnob, SmallKnobGetsASmallerPointer)
{
    // R' 20: 0.4 x 20 = 8 < 14, so the pointer is 0.6 x 14 = 8.4 across; at 100 x 100 it is 14.
    struct Case
    {
        float size;
        int row;
        int width;
    };
    // At value 0.5 the pointer stands straight up, so its centre row is the knob's centre less the
    // pointer's distance. At size 48 that is 24 - (20 - 8.4) = 12.4, row 12; at size 100 it is 50
    // - 32 = 18.
    for (const auto& c : {Case{48.0f, 12, 8}, Case{100.0f, 18, 14}})
    {
        SkinCanvas canvas(int(c.size), int(c.size));
        KnobFixture knob(c.size, 0.5);
        knob.data.colour = pureRed;
        knob.data.icon = std::make_shared<RecordingIcon>();
        canvas.skin().drawKnob(canvas.graphics(), knob.data);
        // The window reaches 10 px to either side of the centre. That holds the whole pointer but
        // not the ring, which crosses these rows about 16 and 33 px out.
        EXPECT_EQ(faceRun(canvas, c.row, int(c.size / 2) - 10, int(c.size / 2) + 10), c.width) << c.size;
    }
}

TEST(DefaultSkinKnob, IconTakesTheBoundsAndValue)
{
    SkinCanvas canvas(100, 100);
    KnobFixture knob(100.0f, 0.25);
    // The test keeps its own shared pointer so that it can read the recorded calls after the
    // drawing.
    auto icon = std::make_shared<RecordingIcon>();
    knob.data.icon = icon;
    canvas.skin().drawKnob(canvas.graphics(), knob.data);
    // The count is asserted, not just expected, because the next lines index the first call.
    ASSERT_EQ(icon->strokeCalls.size(), 1u);
    EXPECT_EQ(icon->strokeCalls[0].area, knob.data.bounds);
    EXPECT_FLOAT_EQ(icon->strokeCalls[0].amount, 0.25f);
    ASSERT_EQ(icon->fillCalls.size(), 1u);
    EXPECT_EQ(icon->fillCalls[0].area, knob.data.bounds);
}

TEST(DefaultSkinKnobModulation, OneTickPerDistinctValueAtItsAngle)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<float> values;
        float activity;
        std::vector<double> ticks; // proportions that show a tick
        std::vector<double> clear; // proportions that must not
    };
    // Two equal values make one tick, and values outside 0 to 1 are clamped to the ends: 1.5 ticks
    // at 1.0 and -3.0 at 0.0. A NaN is skipped without stopping the value after it, and activity 0
    // hides the tick altogether.
    const std::vector<Case> cases{
        {{0.3f, 0.3f}, 1.0f, {0.3}, {0.6}},
        {{0.2f, 0.7f}, 1.0f, {0.2, 0.7}, {0.45, 0.1, 0.9}},
        {{1.5f, -3.0f}, 1.0f, {1.0, 0.0}, {0.5}},
        {{nan, 0.5f}, 1.0f, {0.5}, {0.0, 0.25}},
        {{0.5f}, 0.0f, {}, {0.5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first value " << c.values[0] << ", activity " << c.activity);
        SkinCanvas canvas(100, 100);
        KnobFixture knob(100.0f);
        // Half-transparent: two ticks drawn over each other would show as one darker tick.
        knob.data.colour = blue.withAlpha(juce::uint8(128));
        knob.data.activity = c.activity;
        knob.data.numValues = c.values.size();
        // The record points into the case's vector, which lives in cases until the loop has ended.
        knob.data.values = c.values.data();
        canvas.skin().drawKnobModulation(canvas.graphics(), knob.data);

        for (const double q : c.ticks)
        {
            const float a = angleAt(knob.slider, q);
            // 0.02 rad at radius 46 is about 0.9 px, so the three samples stay within the tick,
            // which reaches 0.04 rad to either side.
            for (const float offset : {-0.02f, 0.0f, 0.02f})
            {
                const auto p = onCircle({50.0f, 50.0f}, 46.0f, a + offset);
                EXPECT_TRUE(colourNear(canvas.at(p.x, p.y), blue.withAlpha(juce::uint8(128)), 3)) << q;
            }
            // 0.08 rad long with round caps of 1.5 px: nothing 0.12 rad (5.5 px) away.
            for (const float offset : {-0.12f, 0.12f})
            {
                // From its middle the tick reaches 0.04 x 46 = 1.84 px plus the 1.5 px cap, about
                // 3.3 px, well short of the 5.5 px sampled here.
                const auto p = onCircle({50.0f, 50.0f}, 46.0f, a + offset);
                EXPECT_EQ(canvas.at(p.x, p.y).getAlpha(), 0) << q;
            }
        }
        for (const double q : c.clear)
        {
            const auto p = onCircle({50.0f, 50.0f}, 46.0f, angleAt(knob.slider, q));
            EXPECT_EQ(canvas.at(p.x, p.y).getAlpha(), 0) << q;
        }
    }
}

namespace
{
// A real linear slider at (10, 10) in its parent; the record's bounds are its local bounds less the margin.
struct SliderFixture
{
    SliderFixture(bool horizontal, double value, float margin)
    {
        slider.setSliderStyle(horizontal ? juce::Slider::LinearBar : juce::Slider::LinearBarVertical);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setBounds(horizontal ? juce::Rectangle<int>(10, 10, 200, 40) : juce::Rectangle<int>(10, 10, 40, 200));
        slider.setRange(0.0, 1.0);
        slider.setValue(value, juce::dontSendNotification);
        // The bounds are read after setBounds, as they would be empty before it. Local bounds
        // start at (0, 0) whatever the place in the parent, so a margin of 4 on the horizontal
        // slider gives (4, 4, 192, 32).
        data.bounds = slider.getLocalBounds().toFloat().reduced(margin);
        data.colour = blue;
        data.slider = &slider;
        data.icon = icon;
    }

    // The value's position on the record: the slider's own value position scaled to the bounds.
    float position(double value) const
    {
        // The result counts from the start of the record's bounds, so callers add the margin. With
        // 192 px bounds on a 200 px slider, position 100 becomes 100 x 192 / 200 = 96. On a
        // vertical slider positions run downwards, so a higher value gives a smaller result.
        const bool horizontal = slider.isHorizontal();
        return slider.getPositionOfValue(value) * (horizontal ? data.bounds.getWidth() : data.bounds.getHeight()) /
               float(horizontal ? slider.getWidth() : slider.getHeight());
    }

    juce::Slider slider;
    std::shared_ptr<RecordingIcon> icon = std::make_shared<RecordingIcon>();
    SliderSkinData data;
};
} // namespace

TEST(DefaultSkinSlider, HorizontalBarEndsAtTheValueAndCarriesTheLabel)
{
    // Unit 2: bounds (4, 4, 192, 32), font height 24, so the label box is 48 wide.
    struct Case
    {
        double value;
        bool labelInside;
    };
    // At 0.6 the bar is about 115 px long and the 48 px label fits inside, flush with its end. At
    // 0.1 it is only about 19 px long, so the label starts where the bar ends.
    for (const auto& c : {Case{0.6, true}, Case{0.1, false}})
    {
        SCOPED_TRACE(c.value);
        SkinCanvas canvas(220, 60);
        SliderFixture fixture(true, c.value, 4.0f);
        canvas.skin().drawHorizontalSlider(canvas.graphics(), fixture.data);
        const float end = 4.0f + fixture.position(c.value);
        ASSERT_GT(end, 10.0f);

        EXPECT_TRUE(colourNear(canvas.at(int(end) - 3, 20), juce::Colour(0, 122, 165))) << "bar";
        // The bar's green is 122 and the track's 92, so a limit of 110 separates them. It is a
        // limit and not an exact colour because shadows can darken the track this near to the bar.
        EXPECT_LT(canvas.at(int(end) + 4, 20).getGreen(), 110) << "past the bar";
        EXPECT_TRUE(colourNear(canvas.at(190, 20), juce::Colour(0, 92, 124))) << "track";

        ASSERT_EQ(fixture.icon->strokeCalls.size(), 1u);
        const auto label = fixture.icon->strokeCalls[0].area;
        EXPECT_FLOAT_EQ(label.getX(), c.labelInside ? end - 48.0f : end);
        // The x position was checked just before. Setting it to 0 on the copy leaves the remaining
        // three numbers to compare in one step.
        EXPECT_EQ(label.withX(0.0f), juce::Rectangle<float>(0.0f, 4.0f, 48.0f, 32.0f));
        EXPECT_FLOAT_EQ(fixture.icon->strokeCalls[0].amount, float(c.value));
        ASSERT_EQ(fixture.icon->fillCalls.size(), 1u);
        EXPECT_EQ(fixture.icon->fillCalls[0].area, fixture.data.bounds);
    }
}

TEST(DefaultSkinSlider, VerticalBarGrowsFromTheBottomEdge)
{
    struct Case
    {
        double value;
        bool labelAbove;
    };
    // At 0.25 the bar's top is near row 148, with ample room for the 24 px label above it. At 0.97
    // it is near row 10, so the label has to hang down from the top into the bar.
    for (const auto& c : {Case{0.25, true}, Case{0.97, false}})
    {
        SCOPED_TRACE(c.value);
        SkinCanvas canvas(60, 220);
        SliderFixture fixture(false, c.value, 4.0f);
        canvas.skin().drawVerticalSlider(canvas.graphics(), fixture.data);
        // The position already counts down from the top of the bounds, so it is the bar's upper
        // edge without subtracting from the height.
        const float top = 4.0f + fixture.position(c.value);

        EXPECT_TRUE(colourNear(canvas.at(20, 190), juce::Colour(0, 122, 165))) << "bar at the bottom";
        EXPECT_TRUE(colourNear(canvas.at(20, int(top) + 3), juce::Colour(0, 122, 165))) << "bar below the value";
        // With the value 0.97 the bar reaches up to about row 10, so there is no track to sample
        // there.
        if (top > 20.0f)
        {
            EXPECT_TRUE(colourNear(canvas.at(20, 10), juce::Colour(0, 92, 124))) << "track above";
        }

        const auto label = fixture.icon->strokeCalls.at(0).area;
        EXPECT_FLOAT_EQ(label.getY(), c.labelAbove ? top - 24.0f : top);
        EXPECT_EQ(label.withY(0.0f), juce::Rectangle<float>(4.0f, 0.0f, 32.0f, 24.0f));
    }
}

TEST(DefaultSkinSlider, TrackIgnoresTheClick)
{
    SkinCanvas released(220, 60);
    SkinCanvas pressed(220, 60);
    SliderFixture fixture(true, 0.3, 4.0f);
    released.skin().drawHorizontalSlider(released.graphics(), fixture.data);
    fixture.data.click = 1.0f;
    pressed.skin().drawHorizontalSlider(pressed.graphics(), fixture.data);

    // Starting 10 px past the end of the bar keeps the bar's own shadow, which does change with
    // the click, out of the compared area.
    const int trackStart = int(4.0f + fixture.position(0.3)) + 10;
    // The assertion ends the test at the first differing pixel, where an expectation would report
    // thousands of them.
    for (int y = 0; y < 60; ++y)
        for (int x = trackStart; x < 220; ++x)
            ASSERT_EQ(released.at(x, y), pressed.at(x, y)) << x << ", " << y;
    // The bar itself does press: its rim darkens and its shadows fade.
    int changed = 0;
    // Stopping 20 px before trackStart, 10 px before the bar's end, limits the count to pixels of
    // the bar and its surroundings on the left.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < trackStart - 20; ++x)
            changed += released.at(x, y) != pressed.at(x, y) ? 1 : 0;
    EXPECT_GT(changed, 0);
}

TEST(DefaultSkinSliderModulation, MarksOnBothEdgesAtTheValuePosition)
{
    // Unit 4: mark size 6, line 3; record bounds (8, 8, 184, 24) inside the slider at (10, 10).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<float> values;
        float activity;
        double top;    // value marked on the top edge, or < 0 for none
        double bottom; // value marked on the bottom edge, or < 0 for none
    };
    // The first value marks the top edge and the second the bottom one, while a single value marks
    // both. A NaN removes just its own edge's mark, and the other value does not take its place.
    // Activity 0 removes both.
    for (const auto& c : {Case{{0.5f}, 1.0f, 0.5, 0.5}, Case{{0.25f, 0.75f}, 1.0f, 0.25, 0.75},
                          Case{{nan, 0.75f}, 1.0f, -1.0, 0.75}, Case{{0.5f}, 0.0f, -1.0, -1.0}})
    {
        SCOPED_TRACE(testing::Message() << "first value " << c.values[0] << ", activity " << c.activity);
        SkinCanvas canvas(220, 60, 4.0f);
        SliderFixture fixture(true, 0.0, 8.0f);
        fixture.data.activity = c.activity;
        fixture.data.numValues = c.values.size();
        fixture.data.values = c.values.data();
        canvas.skin().drawHorizontalSliderModulation(canvas.graphics(), fixture.data);

        // Along the slider the marks are offset by the bounds' start less the slider's place in
        // its parent, 8 - 10 = -2. Value 0.5 lies at 100 x 184 / 200 = 92, so its mark is sampled
        // at x = 90.
        const auto markX = [&](double value) { return int(fixture.position(value) + (8.0f - 10.0f)); };
        for (const double value : {0.25, 0.5, 0.75})
        {
            const int x = markX(value);
            // Both sides are booleans, so the two positions without a mark are checked as well.
            // The exact comparison of doubles holds because both come from the same literals, and
            // -1 matches none of them.
            EXPECT_EQ(canvas.at(x, 10).getAlpha() == 255, value == c.top) << value;
            EXPECT_EQ(canvas.at(x, 28).getAlpha() == 255, value == c.bottom) << value;
        }
        EXPECT_EQ(canvas.at(markX(0.5), 20).getAlpha(), 0) << "only the edges";
    }
}

TEST(DefaultSkinSliderModulation, VerticalMarksRunDownFromTheValue)
{
    SkinCanvas canvas(60, 220, 4.0f);
    SliderFixture fixture(false, 0.0, 8.0f);
    const std::vector<float> values{0.5f};
    fixture.data.numValues = 1;
    fixture.data.values = values.data();
    canvas.skin().drawVerticalSliderModulation(canvas.graphics(), fixture.data);
    // Marks from Y to Y + 12 at x = 11 (left edge) and x = 29 (right edge).
    const float y = fixture.position(0.5) + (8.0f - 10.0f);
    // The 3 px line around x = 11 covers 9.5 to 12.5, and the one around 29 covers 27.5 to 30.5.
    // Pixels 10 and 28 are therefore fully covered and reach alpha 255.
    for (const int x : {10, 28})
    {
        EXPECT_EQ(canvas.at(x, int(y) + 6).getAlpha(), 255) << x;
        EXPECT_EQ(canvas.at(x, int(y) - 4).getAlpha(), 0) << x;
    }
}

TEST(DefaultSkinFilterPoint, DiameterShrinksForNarrowPointsAndGrowsOnHover)
{
    // Unit 2: thickness 14; narrower than 14 / 1.1 gives 8.4; full hover adds a line (1.5).
    struct Case
    {
        float width;
        float hover;
        int run;
    };
    // 14 / 1.1 is about 12.7, so a width of 20 keeps 14, while 10 gives 0.6 x 14 = 8.4, whose thin
    // edge pixels are not counted, hence 8. With hover 14 + 1.5 = 15.5 covers three quarters of
    // each edge pixel, so 16 are counted.
    for (const auto& c : {Case{20.0f, 0.0f, 14}, Case{10.0f, 0.0f, 8}, Case{20.0f, 1.0f, 16}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " wide, hover " << c.hover);
        SkinCanvas canvas(100, 100);
        ContainerSkinData data;
        data.bounds = juce::Rectangle<float>(c.width, 20.0f).withCentre({50.0f, 50.0f});
        data.colour = pureRed;
        data.hover = c.hover;
        canvas.skin().drawFilterPoint(canvas.graphics(), data);
        EXPECT_EQ(faceRun(canvas, 50, 30, 70), c.run);
        // Two thirds of the full red, 255 x 2/3 = 170, which faceRun still counts as face.
        EXPECT_TRUE(colourNear(canvas.at(50, 50), juce::Colour(170, 0, 0))) << "inner disc";
    }
}
} // namespace Korvel::UI::Testing
