/*
 * Checks the curve icons by reading their stroke paths back as points. The tests share one square
 * area and go from general to specific: the layout of the points, single values, the amounts where
 * a formula degenerates, and finite output beyond the normal range. The last two compare whole
 * curves, the sigmoid at full amount with its limit and the distortion icon with the curve its
 * type selects. Points are addressed by index, so the element count is asserted before indexing.
 */
#include "ui/skin/icons/DistorsionCurveIcon.h"
#include "ui/skin/icons/ExpCurveIcon.h"
#include "ui/skin/icons/PathElements.h"
#include "ui/skin/icons/PowCurveIcon.h"
#include "ui/skin/icons/SigmoidCurveIcon.h"
#include "ui/skin/icons/TanhCurveIcon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Korvel::UI
{
namespace
{
using Korvel::Test::lineElements;

// On (0, 0, 100, 100) the frame is 30 wide, centred at (50, 50): 31 samples from x 35 to 65, between the
// start at (35, 65) and the end at (65, 35).
const juce::Rectangle<float> square(0, 0, 100, 100);

// The name labels failures; the shared pointer to the base class lets different icons sit in one
// table.
struct NamedIcon
{
    const char* name;
    std::shared_ptr<Icon> icon;
};

std::vector<NamedIcon> allCurves()
{
    // A curve added here is covered by both the layout test and the finiteness test.
    return {{"sigmoid", std::make_shared<SigmoidCurveIcon>(false)},
            {"bipolar sigmoid", std::make_shared<SigmoidCurveIcon>(true)},
            {"pow", std::make_shared<PowCurveIcon>()},
            {"tanh", std::make_shared<TanhCurveIcon>()},
            {"exp", std::make_shared<ExpCurveIcon>()},
            {"distortion", std::make_shared<DistorsionCurveIcon>()}};
}

// The largest distance of a sample from the diagonal y = cy - (x - cx).
float offDiagonal(const juce::Path& path, juce::Point<float> centre)
{
    // Screen y grows downwards, so the rising diagonal subtracts the x offset. A NaN distance is
    // dropped by `std::max`, because the comparison with it is false, so callers must check that
    // the path is finite first.
    float largest = 0;
    for (const auto& e : lineElements(path))
        largest = std::max(largest, std::abs(e.y - (centre.y - (e.x - centre.x))));
    return largest;
}

TEST(CurveIcons, TraceTheFrameFromBottomLeftToTopRight)
{
    for (const auto& [name, icon] : allCurves())
        for (const auto amount : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << name << " at " << amount);
            const auto elements = lineElements(icon->getStrokePath({square, amount}));
            // One start point, 31 samples and one end point. The indexing below relies on this
            // count.
            ASSERT_EQ(elements.size(), 33u);
            EXPECT_TRUE(elements.front().startsSubPath);
            EXPECT_NEAR(elements.front().x, 35, 1e-4);
            EXPECT_NEAR(elements.front().y, 65, 1e-4);
            EXPECT_NEAR(elements.back().x, 65, 1e-4);
            EXPECT_NEAR(elements.back().y, 35, 1e-4);
            for (size_t i = 1; i < elements.size(); ++i)
                EXPECT_FALSE(elements[i].startsSubPath);
            // Element 0 is the start, so the sample at offset o has index o + 16: offset -15 is
            // element 1 and offset 15 is element 31.
            for (int o = -15; o <= 15; ++o)
                EXPECT_NEAR(elements[static_cast<size_t>(o + 16)].x, 50 + o, 1e-4);
        }
}

TEST(CurveIcons, SampleValues)
{
    // The sample at x 55 (t = 2/3, r = 1/3).
    struct Case
    {
        const char* name;
        std::shared_ptr<Icon> icon;
        float amount;
        float y;
    };
    // Each y is 50 minus 15 times the curve's height at r. The bipolar sigmoid reaches 0.6, giving
    // 50 - 9 = 41; tanh with k = 10.5 reaches tanh(3.5) / tanh(10.5) = 0.99818, giving 35.0273.
    // The distortion icon is left to its own test, which compares it with these curves.
    const Case cases[] = {
        {"sigmoid", std::make_shared<SigmoidCurveIcon>(false), 0.5f, 39.2857143f},
        {"bipolar sigmoid", std::make_shared<SigmoidCurveIcon>(true), 0.5f, 41.0f},
        {"pow", std::make_shared<PowCurveIcon>(), 0.5f, 41.5743658f},
        {"tanh", std::make_shared<TanhCurveIcon>(), 1.0f, 35.0273315f},
        {"exp", std::make_shared<ExpCurveIcon>(), 0.25f, 38.7478671f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto elements = lineElements(c.icon->getStrokePath({square, c.amount}));
        ASSERT_EQ(elements.size(), 33u);
        // The sample at x 55 has offset 5, hence index 5 + 16 = 21.
        EXPECT_NEAR(elements[21].x, 55, 1e-4);
        EXPECT_NEAR(elements[21].y, c.y, 1e-4);
    }
}

TEST(CurveIcons, StraightWhereTheirShapeVanishes)
{
    // At amount 0 sigmoid and pow are the diagonal; tanh and exp still bend (k = 0.5). Where k is exactly
    // or nearly 0 (tanh at -0.05, exp at -1/28) they take the straight limit instead of 0 / 0.
    struct Case
    {
        const char* name;
        std::shared_ptr<Icon> icon;
        float amount;
        bool straight;
    };
    const Case cases[] = {
        {"sigmoid", std::make_shared<SigmoidCurveIcon>(false), 0, true},
        {"bipolar sigmoid", std::make_shared<SigmoidCurveIcon>(true), 0, true},
        {"pow", std::make_shared<PowCurveIcon>(), 0, true},
        {"tanh", std::make_shared<TanhCurveIcon>(), 0, false},
        {"exp", std::make_shared<ExpCurveIcon>(), 0, false},
        {"tanh", std::make_shared<TanhCurveIcon>(), -0.05f, true},
        {"exp", std::make_shared<ExpCurveIcon>(), -1.0f / 28.0f, true},
    };
    for (const auto& c : cases)
        for (const auto area : {square, juce::Rectangle<float>(-20, 7, 63, 41)})
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << c.amount);
            const auto path = c.icon->getStrokePath({area, c.amount});
            // This must come before the deviation check, since `offDiagonal` skips NaN and a
            // broken curve could then pass as straight.
            ASSERT_TRUE(Korvel::Test::isFinite(path));
            const auto deviation = offDiagonal(path, area.getCentre());
            if (c.straight)
                EXPECT_LT(deviation, 1e-4);
            else // by a few per cent of the frame's half side (3 % for tanh at k = 0.5)
                EXPECT_GT(deviation, 0.02f * 0.15f * std::min(area.getWidth(), area.getHeight()));
        }
}

TEST(CurveIcons, FiniteAcrossAndBeyondTheAmountRange)
{
    // Besides both ends and values past them, the list holds -0.05 and -1/28, where k vanishes for
    // tanh and exp.
    for (const auto& [name, icon] : allCurves())
        for (const auto amount : {-2.0f, -1.0f, -0.999f, -0.05f, -1.0f / 28.0f, 0.0f, 0.999f, 1.0f, 2.0f})
        {
            SCOPED_TRACE(testing::Message() << name << " at " << amount);
            const auto path = icon->getStrokePath({square, amount});
            EXPECT_TRUE(Korvel::Test::isFinite(path));
            EXPECT_FALSE(path.isEmpty());
        }
}

TEST(CurveIcons, SigmoidAtFullAmountIsItsNearestDrawableCurve)
{
    for (const bool bipolar : {false, true})
        for (const float amount : {1.0f, -1.0f})
        {
            const SigmoidCurveIcon icon(bipolar);
            const auto full = lineElements(icon.getStrokePath({square, amount}));
            // `copysign` gives the limit the sign of the amount, so -1 is compared with the
            // negative limit.
            const auto clamped = lineElements(
                icon.getStrokePath({square, std::copysign(SigmoidCurveIcon::amountLimit, amount)}));
            ASSERT_EQ(full.size(), clamped.size());
            // Exact equality is intended: full amount has to yield the very same curve as the
            // limit, not merely a close one.
            for (size_t i = 0; i < full.size(); ++i)
                EXPECT_EQ(full[i].y, clamped[i].y);
        }
}

TEST(CurveIcons, DistortionFollowsItsType)
{
    struct Case
    {
        int type;
        std::shared_ptr<Icon> same;
    };
    // Types 0 and 1 select tanh and exp; 2 and the out-of-range values 7 and -1 select pow.
    const Case cases[] = {{0, std::make_shared<TanhCurveIcon>()},
                          {1, std::make_shared<ExpCurveIcon>()},
                          {2, std::make_shared<PowCurveIcon>()},
                          {7, std::make_shared<PowCurveIcon>()},
                          {-1, std::make_shared<PowCurveIcon>()}};
    const IconData data{square, 0.4f};

    DistorsionCurveIcon distortion;
    // A new icon starts at type 2, so it must draw the pow curve before any type is set.
    EXPECT_EQ(distortion.getCurveType(), 2);
    EXPECT_TRUE(distortion.getStrokePath(data) == PowCurveIcon().getStrokePath(data));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // The same icon is reused for every case, so this also covers switching from one type to
        // another.
        distortion.setCurveType(c.type);
        EXPECT_TRUE(distortion.getStrokePath(data) == c.same->getStrokePath(data));
    }
}
} // namespace
} // namespace Korvel::UI
