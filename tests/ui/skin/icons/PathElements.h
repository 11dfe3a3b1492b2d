/*
 * Turns JUCE paths into plain lists of points so that icon tests can compare them within a small
 * tolerance. `expectElements` builds on `lineElements`, while `isFinite` walks the path itself and
 * so also accepts curves.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace Korvel::Test
{
// A path's elements as the iterator walks them, to compare glyphs point by point.
struct PathElement
{
    bool startsSubPath;
    float x, y;
};

inline std::vector<PathElement> lineElements(const juce::Path& path)
{
    std::vector<PathElement> elements;
    juce::Path::Iterator it(path);
    while (it.next())
    {
        const bool start = it.elementType == juce::Path::Iterator::startNewSubPath;
        // A curve or a closing element records a failure but is still added, so the walk goes on
        // and the count stays complete.
        EXPECT_TRUE(start || it.elementType == juce::Path::Iterator::lineTo)
            << "only straight lines expected";
        elements.push_back({start, it.x1, it.y1});
    }
    return elements;
}

inline void expectElements(const juce::Path& path, const std::vector<PathElement>& expected,
                           juce::Point<float> offset = {})
{
    const auto actual = lineElements(path);
    // A wrong count leaves only this helper; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "element " << i);
        EXPECT_EQ(actual[i].startsSubPath, expected[i].startsSubPath);
        EXPECT_NEAR(actual[i].x, expected[i].x + offset.x, 1e-4);
        EXPECT_NEAR(actual[i].y, expected[i].y + offset.y, 1e-4);
    }
}

// Every coordinate of the path, control points included, is a finite number.
inline bool isFinite(const juce::Path& path)
{
    // An empty path counts as finite, so a caller that needs content must also check `isEmpty`.
    juce::Path::Iterator it(path);
    while (it.next())
        for (const auto v : {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3})
            if (!std::isfinite(v)) return false;
    return true;
}
} // namespace Korvel::Test
