/*
 * Checks rules that the button, wave and curve icons share, and the sets that hand icons out.
 * `everyIcon` supplies one list for two tests: on a usable area an icon strokes something and
 * fills nothing, and on an unusable area it gives empty paths. The set test instead looks at the
 * identity of the icons: their exact types, their order, and that repeated calls return the same
 * objects.
 */
#include "ui/skin/icons/DistorsionCurveIcon.h"
#include "ui/skin/icons/DoubleArrowIcon.h"
#include "ui/skin/icons/ExpCurveIcon.h"
#include "ui/skin/icons/InvertedSawWaveIcon.h"
#include "ui/skin/icons/LfoWaveformIconSet.h"
#include "ui/skin/icons/MonoIcon.h"
#include "ui/skin/icons/PathElements.h"
#include "ui/skin/icons/PolarityArrowIconSet.h"
#include "ui/skin/icons/PowCurveIcon.h"
#include "ui/skin/icons/RandomWaveIcon.h"
#include "ui/skin/icons/RightArrow.h"
#include "ui/skin/icons/SawWaveIcon.h"
#include "ui/skin/icons/SigmoidCurveIcon.h"
#include "ui/skin/icons/SineWaveIcon.h"
#include "ui/skin/icons/SpatializationIconSet.h"
#include "ui/skin/icons/SquareWaveIcon.h"
#include "ui/skin/icons/StereoIcon.h"
#include "ui/skin/icons/TanhCurveIcon.h"
#include "ui/skin/icons/TriWaveIcon.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <typeinfo>

namespace Korvel::UI
{
namespace
{
std::vector<std::shared_ptr<Icon>> everyIcon()
{
    // The list is kept by hand, so a new icon is covered by the tests below only once it is added
    // here. The sine, random and sigmoid icons appear with their flag both ways.
    return {std::make_shared<RightArrow>(),
            std::make_shared<DoubleArrowIcon>(),
            std::make_shared<MonoIcon>(),
            std::make_shared<StereoIcon>(),
            std::make_shared<SineWaveIcon>(),
            std::make_shared<SineWaveIcon>(true),
            std::make_shared<TriWaveIcon>(),
            std::make_shared<SawWaveIcon>(),
            std::make_shared<InvertedSawWaveIcon>(),
            std::make_shared<SquareWaveIcon>(),
            std::make_shared<RandomWaveIcon>(),
            std::make_shared<RandomWaveIcon>(true),
            std::make_shared<SigmoidCurveIcon>(false),
            std::make_shared<SigmoidCurveIcon>(true),
            std::make_shared<PowCurveIcon>(),
            std::make_shared<TanhCurveIcon>(),
            std::make_shared<ExpCurveIcon>(),
            std::make_shared<DistorsionCurveIcon>()};
}

TEST(Icons, NoneHasAFillPath)
{
    for (const auto& icon : everyIcon())
    {
        SCOPED_TRACE(typeid(*icon).name());
        // A drawn stroke shows that the area is usable, so the empty fill below is not just the
        // result of a rejected area.
        EXPECT_FALSE(icon->getStrokePath({{0, 0, 60, 30}, 0.5f}).isEmpty());
        EXPECT_TRUE(icon->getFillPath({{0, 0, 60, 30}, 0.5f}).isEmpty());
    }
}

TEST(Icons, AreasWithNoRoomGiveEmptyPaths)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Zero and negative sizes could be caught by a test for `<= 0`, but that comparison is false
    // for NaN and for positive infinity, so those areas need a finiteness check as well.
    const juce::Rectangle<float> areas[] = {{0, 0, 0, 0},    {5, 5, 0, 20},   {5, 5, 20, 0},
                                            {5, 5, -10, 20}, {5, 5, 20, -10}, {nan, 0, 20, 20},
                                            {0, 0, inf, 20}, {0, 0, 20, nan}};
    for (const auto& icon : everyIcon())
        for (const auto& area : areas)
        {
            SCOPED_TRACE(testing::Message() << typeid(*icon).name() << " on " << area.toString());
            const auto path = icon->getStrokePath({area, 0.5f});
            EXPECT_TRUE(path.isEmpty());
            EXPECT_TRUE(icon->getFillPath({area, 0.5f}).isEmpty());
        }
}

TEST(IconSets, HandOutTheirIconsInChoiceOrderShared)
{
    struct Case
    {
        const char* name;
        std::shared_ptr<IconSet> set;
        // `std::type_info` cannot be copied, so the table holds pointers to the objects that
        // `typeid` refers to, which live until the program ends.
        std::vector<const std::type_info*> types;
    };
    const Case cases[] = {
        {"lfo",
         std::make_shared<LfoWaveformIconSet>(),
         {&typeid(SineWaveIcon), &typeid(TriWaveIcon), &typeid(SawWaveIcon), &typeid(InvertedSawWaveIcon),
          &typeid(SquareWaveIcon), &typeid(RandomWaveIcon)}},
        {"spatialization",
         std::make_shared<SpatializationIconSet>(),
         {&typeid(MonoIcon), &typeid(StereoIcon)}},
        {"polarity",
         std::make_shared<PolarityArrowIconSet>(),
         {&typeid(DoubleArrowIcon), &typeid(RightArrow)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto first = c.set->get();
        const auto second = c.set->get();
        // Both sizes are asserted because the loop indexes all three lists with one counter.
        ASSERT_EQ(first.size(), c.types.size());
        ASSERT_EQ(second.size(), c.types.size());
        for (size_t i = 0; i < first.size(); ++i)
        {
            // Applying `typeid` to a dereferenced null pointer throws, so null has to stop the
            // test here.
            ASSERT_NE(first[i], nullptr);
            // `typeid` gives the exact dynamic type, so a class derived from the expected one
            // would fail.
            EXPECT_EQ(typeid(*first[i]), *c.types[i]) << i;
            // This compares pointers: both calls must share one icon, not build equal ones.
            EXPECT_EQ(first[i], second[i]) << i;
            // The cast gives null for an icon that is not a `WaveIcons`, which skips the period
            // check.
            if (auto wave = std::dynamic_pointer_cast<WaveIcons>(first[i]))
            {
                EXPECT_FALSE(wave->hasTwoPeriods());
            }
        }
    }
}
} // namespace
} // namespace Korvel::UI
