/*
 * Checks the easing curves against the cubic Beziers they stand for, then runs animators by hand.
 * Time moves only when a test calls advanceTo on the stepped clock, and an animation moves on when
 * update() is called, so progress values can be compared exactly. The usual order is build,
 * addAnimator, start, advance the clock, update; tests that leave this order do so to pin down
 * what then happens. Callbacks append each progress value to a vector, which shows both the values
 * and how many steps were made.
 */
#include "ui/controls/Easings.h"
#include "ui/controls/VBlankAnimatorUpdater.h"
#include "ui/controls/ValueAnimatorBuilder.h"
#include "ui/support/SteppedClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Korvel;

namespace
{
// An easing paired with the two inner control points of the Bezier it has to match. The outer
// points are fixed at (0, 0) and (1, 1).
struct Curve
{
    const char* name;
    UI::Easing easing;
    float x1, y1, x2, y2;
};

std::vector<Curve> curves()
{
    return {{"ease-in-out", UI::Easings::createEaseInOut(), 0.42f, 0.0f, 0.58f, 1.0f},
            {"ease-in-out-cubic", UI::Easings::createEaseInOutCubic(), 0.65f, 0.0f, 0.35f, 1.0f}};
}

// One coordinate of a cubic Bezier from 0 to 1. The term of the first end point is zero and drops
// out, and the last leaves t * t * t. With p1 = 0.42, p2 = 0.58 and t = 0.5 it gives 0.1575 +
// 0.2175 + 0.125 = 0.5.
double bezier(double p1, double p2, double t)
{
    return 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;
}
} // namespace

TEST(Easings, FollowTheirCurveFromEndToEnd)
{
    for (const auto& curve : curves())
    {
        SCOPED_TRACE(curve.name);
        EXPECT_EQ(curve.easing(0.0f), 0.0f);
        EXPECT_EQ(curve.easing(1.0f), 1.0f);
        // Both are symmetric about the middle.
        EXPECT_NEAR(curve.easing(0.5f), 0.5f, 1e-6f);

        // Points of the curve, taken by its parameter, are found again from their x.
        for (int i = 1; i < 100; ++i)
        {
            const double t = i / 100.0;
            // The easing takes x, not t, so it has to solve for the parameter itself. Evaluating x
            // and y from the same t gives a reference that needs no solving.
            const double x = bezier(curve.x1, curve.x2, t);
            EXPECT_NEAR(curve.easing(static_cast<float>(x)), bezier(curve.y1, curve.y2, t), 1e-5) << t;
        }

        float previous = 0.0f;
        for (int i = 0; i <= 1000; ++i)
        {
            const float y = curve.easing(i / 1000.0f);
            // Equal neighbours are allowed, since the curves are flat near their ends, but a step
            // backwards would make an animation jitter.
            EXPECT_GE(y, previous) << i;
            previous = y;
        }
    }
}

TEST(Easings, ProgressOutsideTheRangeStaysAtTheEnds)
{
    for (const auto& curve : curves())
    {
        EXPECT_EQ(curve.easing(-0.5f), 0.0f);
        EXPECT_EQ(curve.easing(1.5f), 1.0f);
        // NaN compares false with everything, so a plain range check can let it through. It has to
        // count as the start.
        EXPECT_EQ(curve.easing(std::numeric_limits<float>::quiet_NaN()), 0.0f);
        EXPECT_EQ(curve.easing(std::numeric_limits<float>::infinity()), 1.0f);
    }
}

namespace
{
class AnimatorTest : public ::testing::Test
{
protected:
    // A linear animator that records into values. The callback holds this, so the animator must
    // not be stepped after the fixture is gone.
    UI::Animator build(double durationMs)
    {
        return UI::ValueAnimatorBuilder()
            .withDurationMs(durationMs)
            .withValueChangedCallback([this](float p) { values.push_back(p); })
            .build();
    }

    Korvel::Test::SteppedClock clock;
    juce::Component component;
    // Takes the component and the clock declared above, so it has to stay below them: members are
    // built in this order and destroyed in reverse.
    UI::VBlankAnimatorUpdater updater{&component, clock};
    std::vector<float> values;
};
} // namespace

TEST_F(AnimatorTest, StepsFromTheStartTimeToExactlyOne)
{
    clock.advanceTo(1000);
    auto animator = UI::ValueAnimatorBuilder()
                        .withValueChangedCallback([this](float p) { values.push_back(p); })
                        .build(); // the default duration, linear
    // Joining before start() lets the animation take its start time from the clock, here 1000.
    updater.addAnimator(animator);
    animator.start();

    for (double t : {1150.0, 1300.0, 1450.0})
    {
        clock.advanceTo(t);
        updater.update();
    }
    // The default duration is 300 ms: 150 / 300 = 0.5 at 1150 and 1 at 1300. The update at 1450
    // adds nothing because the animation has already ended.
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(updater.getNumRunning(), 0);
}

TEST_F(AnimatorTest, EasesItsProgress)
{
    auto animator = UI::ValueAnimatorBuilder()
                        .withDurationMs(100)
                        .withEasing(UI::Easings::createEaseInOutCubic())
                        .withValueChangedCallback([this](float p) { values.push_back(p); })
                        .build();
    updater.addAnimator(animator);
    animator.start();
    clock.advanceTo(25);
    updater.update();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], UI::Easings::createEaseInOutCubic()(0.25f), 1e-7f);
    // The curve starts slowly, so a quarter of the time yields less than a quarter of the way. A
    // linear animator would fail here.
    EXPECT_LT(values[0], 0.25f);
}

TEST_F(AnimatorTest, StartedBeforeItJoinsAnUpdaterItStartsAtTheFirstStep)
{
    auto animator = build(100);
    animator.start();
    clock.advanceTo(500);
    updater.addAnimator(animator);
    updater.update();
    clock.advanceTo(550);
    updater.update();
    // The 500 ms before joining do not count. The first update sets the start and reports 0, and
    // 50 of 100 ms later the progress is 0.5.
    EXPECT_EQ(values, (std::vector<float>{0.0f, 0.5f}));
}

TEST_F(AnimatorTest, AReleasedOrUnstartedAnimatorIsNotStepped)
{
    auto unstarted = build(100);
    updater.addAnimator(unstarted);
    {
        // The handle ends with this block while its animation is running, and being registered
        // with the updater does not keep it alive.
        auto released = build(100);
        updater.addAnimator(released);
        released.start();
    }
    clock.advanceTo(50);
    EXPECT_EQ(updater.update(), 0);
    EXPECT_TRUE(values.empty());
}

TEST_F(AnimatorTest, ReplacingAHandleStopsTheOldAnimationAndRunsTheNewOne)
{
    std::vector<float> first;
    auto animator = UI::ValueAnimatorBuilder()
                        .withDurationMs(100)
                        .withValueChangedCallback([&](float p) { first.push_back(p); })
                        .build();
    updater.addAnimator(animator);
    animator.start();
    clock.advanceTo(50);
    updater.update();

    // Assigning over the handle lets go of the old animation halfway through, so first must stay
    // at its single 0.5. The new one starts at 50 and is itself halfway at 100.
    animator = build(100);
    updater.addAnimator(animator);
    animator.start();
    clock.advanceTo(100);
    EXPECT_EQ(updater.update(), 1);
    EXPECT_EQ(first, std::vector<float>{0.5f});
    EXPECT_EQ(values, std::vector<float>{0.5f});
}

TEST_F(AnimatorTest, ACallbackMayRestartItsOwnAnimation)
{
    // Declared before it is built because the callback captures it by reference and calls start()
    // on it.
    UI::Animator animator;
    int calls = 0;
    animator = UI::ValueAnimatorBuilder()
                   .withDurationMs(10)
                   .withValueChangedCallback(
                       [&](float p)
                       {
                           ++calls;
                           // The call count limits this to one restart. Without it each run would
                           // start another on reaching 1 and the animator would never stop.
                           if (p == 1.0f && calls == 1) animator.start();
                       })
                   .build();
    updater.addAnimator(animator);
    animator.start();
    clock.advanceTo(10);
    updater.update();
    EXPECT_TRUE(animator.isRunning());
    clock.advanceTo(20);
    updater.update();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(animator.isRunning());
}

TEST_F(AnimatorTest, AnIdleUpdaterStepsNothing)
{
    EXPECT_EQ(updater.update(), 0);
    auto animator = build(10);
    updater.addAnimator(animator);
    animator.start();
    clock.advanceTo(10);
    // The step that finishes an animation still counts as one; only the update after it returns 0.
    EXPECT_EQ(updater.update(), 1);
    clock.advanceTo(20);
    EXPECT_EQ(updater.update(), 0);
    EXPECT_EQ(values.size(), 1u);
}
