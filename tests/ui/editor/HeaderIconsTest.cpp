/*
 * Compares the paths of the undo, redo and dice icons with points computed in the tests. Undo and
 * redo paths are flattened to a list of elements and matched one by one against a single expected
 * arrow, which is mirrored for redo and shifted for other areas. The dice's path is reduced to one
 * bounding box per sub-path, whose centre and size are compared with the expected dots. Degenerate
 * heights are covered for the two arrows.
 */
#include "ui/editor/DiceIcon.h"
#include "ui/editor/RedoIcon.h"
#include "ui/editor/UndoIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Korvel::UI
{
namespace
{
enum class Kind
{
    start,
    line,
    close,
    curve
};

struct Element
{
    Kind kind;
    float x = 0.0f, y = 0.0f;
};

// Keeps the end point of starts and lines. A close or a curve keeps its kind alone, with
// coordinates of 0, so its position can't be compared.
std::vector<Element> elementsOf(const juce::Path& path)
{
    std::vector<Element> elements;
    juce::Path::Iterator it(path);
    while (it.next())
    {
        switch (it.elementType)
        {
        case juce::Path::Iterator::startNewSubPath: elements.push_back({Kind::start, it.x1, it.y1}); break;
        case juce::Path::Iterator::lineTo: elements.push_back({Kind::line, it.x1, it.y1}); break;
        case juce::Path::Iterator::closePath: elements.push_back({Kind::close}); break;
        default: elements.push_back({Kind::curve}); break;
        }
    }
    return elements;
}

// The undo arrow in (0, 0, 20, 20), written out from the drawing's description.
std::vector<Element> undoIn20()
{
    std::vector<Element> expected{{Kind::start, 0, 0}, {Kind::line, 6, -3}, {Kind::line, 6, 3}, {Kind::close},
                                  {Kind::start, 0, 0}, {Kind::line, 10, 0}};
    // Half circle of radius 10 about (10, 10), from the top clockwise to the bottom. The steps run
    // from 0 to 62 x 0.05 = 3.10, since 3.15 is past pi, which gives 63 points. The first, (10,
    // 0), repeats the end of the top stroke; the last is near (10.42, 19.99), so the line to (10,
    // 20) is needed to finish the bend.
    for (float theta = 0.0f; theta < 3.1415927f; theta += 0.05f)
        expected.push_back({Kind::line, 10.0f + 10.0f * std::sin(theta), 10.0f - 10.0f * std::cos(theta)});
    expected.push_back({Kind::line, 10, 20});
    expected.push_back({Kind::line, 3, 20});
    return expected;
}

// A mirrorWidth of 0 or more flips x inside the square before the offset is added; a negative one
// leaves it alone. For example, the last point (3, 20) with width 20 and offset (110, 50) is
// expected at (17 + 110, 20 + 50) = (127, 70).
void expectElements(const juce::Path& path, const std::vector<Element>& expected, float mirrorWidth = -1.0f,
                    juce::Point<float> offset = {})
{
    const auto actual = elementsOf(path);
    // The sizes must match before the loop, which indexes both lists with one counter. A failed
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "element " << i);
        ASSERT_EQ(actual[i].kind, expected[i].kind);
        // A close has no point of its own to compare.
        if (expected[i].kind == Kind::close)
            continue;
        const auto x = mirrorWidth >= 0.0f ? mirrorWidth - expected[i].x : expected[i].x;
        EXPECT_NEAR(actual[i].x, x + offset.x, 1e-4);
        EXPECT_NEAR(actual[i].y, expected[i].y + offset.y, 1e-4);
    }
}

TEST(UndoRedoIcons, FollowTheDrawnPointsInTheirArea)
{
    const auto expected = undoIn20();
    ASSERT_EQ(expected.size(), 6u + 63u + 2u) << "63 points of the half circle";

    expectElements(UndoIcon().getStrokePath({{0, 0, 20, 20}, 0.7f}), expected);
    // Mirrored: head (20, 0), (14, -3), (14, 3), last line to (17, 20).
    expectElements(RedoIcon().getStrokePath({{0, 0, 20, 20}, 0.7f}), expected, 20.0f);

    // A wider area centres the square; the origin moves everything.
    UndoIcon undo;
    // The square's side is the height, 20, and half of the spare width goes to its left: 100 + (40
    // - 20) / 2 = 110. The arrow isn't stretched to the width of 40.
    expectElements(undo.createPath(100, 50, 40, 20), expected, -1.0f, {110, 50});
    expectElements(RedoIcon().createPath(100, 50, 40, 20), expected, 20.0f, {110, 50});
}

TEST(UndoRedoIcons, AreOutlinesAndTheDiceIsSolid)
{
    // Each icon answers through one of its two paths and leaves the other empty, so an arrow is
    // never filled and the dice never gets an outline.
    const IconData data{{0, 0, 20, 20}, 0.0f};
    EXPECT_TRUE(UndoIcon().getFillPath(data).isEmpty());
    EXPECT_TRUE(RedoIcon().getFillPath(data).isEmpty());
    EXPECT_TRUE(DiceIcon().getStrokePath(data).isEmpty());
    EXPECT_FALSE(DiceIcon().getFillPath(data).isEmpty());
}

// With no height there is no radius for the arc. Of the 71 elements of the full arrow 7 remain:
// four for the head, two for the top stroke and one last line. The finite check catches a division
// by the missing height.
TEST(UndoRedoIcons, WithoutHeightKeepTheHeadAndLoseTheBend)
{
    for (const float height : {0.0f, -4.0f})
    {
        SCOPED_TRACE(height);
        for (const auto& path : {UndoIcon().createPath(0, 0, 20, height), RedoIcon().createPath(0, 0, 20, height)})
        {
            const auto elements = elementsOf(path);
            // Head (three points, closed), the top stroke, the last stroke: no arc.
            ASSERT_EQ(elements.size(), 7u);
            EXPECT_EQ(elements[0].kind, Kind::start);
            EXPECT_EQ(elements[3].kind, Kind::close);
            EXPECT_EQ(elements[4].kind, Kind::start);
            EXPECT_EQ(elements[6].kind, Kind::line);
            for (const auto& e : elements)
                EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y));
        }
    }
}

TEST(DiceIcon, FiveDotsOfTheFiveFace)
{
    struct Case
    {
        juce::Rectangle<float> area;
        float diameter;
        std::vector<juce::Point<float>> centres;
    };
    // The dots have a diameter of 0.35 of the height and the outer ones sit 8.25 from the centre
    // in x and y. In the first area that puts a corner dot's centre at 1.75 with a radius of 3.5,
    // so it reaches 1.75 beyond the edge. The second area has its centre at 10 + 60 / 2 = 40,
    // giving 40 - 8.25 = 31.75.
    const std::vector<Case> cases{
        {{0, 0, 20, 20}, 7.0f, {{10, 10}, {1.75f, 1.75f}, {1.75f, 18.25f}, {18.25f, 1.75f}, {18.25f, 18.25f}}},
        // A wide area keeps the dots on the centre; they scale with the height only.
        {{10, 5, 60, 20}, 7.0f, {{40, 15}, {31.75f, 6.75f}, {31.75f, 23.25f}, {48.25f, 6.75f}, {48.25f, 23.25f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.area.toString());
        const auto path = DiceIcon().getFillPath({c.area, 0.3f});

        // The bounds of each sub-path, in the order added (min and max corners).
        std::vector<std::pair<juce::Point<float>, juce::Point<float>>> corners;
        juce::Path::Iterator it(path);
        while (it.next())
        {
            std::vector<juce::Point<float>> points;
            switch (it.elementType)
            {
            // A new sub-path opens a box of no size at its first point; the following elements
            // widen that box.
            case juce::Path::Iterator::startNewSubPath:
                corners.push_back({{it.x1, it.y1}, {it.x1, it.y1}});
                [[fallthrough]];
            case juce::Path::Iterator::lineTo: points = {{it.x1, it.y1}}; break;
            // Control points are counted as well. For a circle made of quarter arcs between its
            // outermost points they lie on the tangents there, so they don't widen the box.
            case juce::Path::Iterator::quadraticTo: points = {{it.x1, it.y1}, {it.x2, it.y2}}; break;
            case juce::Path::Iterator::cubicTo: points = {{it.x1, it.y1}, {it.x2, it.y2}, {it.x3, it.y3}}; break;
            default: break;
            }
            for (const auto p : points)
            {
                auto& [low, high] = corners.back();
                low = {std::min(low.x, p.x), std::min(low.y, p.y)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y)};
            }
        }
        std::vector<juce::Rectangle<float>> dots;
        for (const auto& [low, high] : corners)
            dots.push_back(juce::Rectangle<float>(low, high));

        // Dots are matched by index, so the order is part of the check: the centre first, then the
        // left pair and the right pair, upper before lower.
        ASSERT_EQ(dots.size(), c.centres.size());
        for (size_t i = 0; i < dots.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(dots[i].getCentreX(), c.centres[i].x, 1e-3);
            EXPECT_NEAR(dots[i].getCentreY(), c.centres[i].y, 1e-3);
            EXPECT_NEAR(dots[i].getWidth(), c.diameter, 1e-3);
            EXPECT_NEAR(dots[i].getHeight(), c.diameter, 1e-3);
        }
    }
}
} // namespace
} // namespace Korvel::UI
