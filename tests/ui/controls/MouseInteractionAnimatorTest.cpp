/*
 * Steps the hover and press animations by hand and checks the amounts they write into the skin
 * data. Mouse events go straight to the animator, and the amounts then move when at() advances the
 * clock and runs the updater. Times given to at() are absolute, not steps. Hover takes 100 ms and
 * a press 50 ms, each new animation starting from the amount already reached.
 */
#include "ControlTestKit.h"

#include "ui/controls/MouseInteractionAnimator.h"
#include "ui/render/CachedRenderer.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/SteppedClock.h"

#include <gtest/gtest.h>

using namespace Korvel;
namespace kit = Korvel::Test;

namespace
{
// A cached component animated on a clock the test steps.
class Animated : public UI::CachedRenderer
{
public:
    // The data member is declared before the animator, so it already exists when the animator is
    // given it.
    explicit Animated(const UI::AnimationClock& clock) : animator(*this, data, clock) { setSize(30, 30); }
    bool isDisplayed() const override { return true; }

    UI::ContainerSkinData data;
    UI::MouseInteractionAnimator animator;
};

class MouseInteractionAnimatorTest : public ::testing::Test
{
protected:
    // Moves the clock and steps the updater once, as a display refresh would.
    void at(double ms)
    {
        clock.advanceTo(ms);
        // There is no updater until something has been animated, so null is a normal case.
        if (auto* updater = component.animator.getUpdater()) updater->update();
    }

    void enter() { component.animator.mouseEnter(kit::mouseEvent(component, {})); }
    void exit() { component.animator.mouseExit(kit::mouseEvent(component, {})); }
    void press(juce::ModifierKeys m = kit::leftButton)
    {
        component.animator.mouseDown(kit::mouseEvent(component, m));
    }
    void release(juce::ModifierKeys m = kit::leftButton)
    {
        component.animator.mouseUp(kit::mouseEvent(component, m));
    }

    float hover() const { return component.data.hover; }
    float click() const { return component.data.click; }

    // Declared before the component, whose animator uses it until destroyed.
    kit::SteppedClock clock;
    Animated component{clock};
};
} // namespace

TEST_F(MouseInteractionAnimatorTest, HoverRisesOver100Milliseconds)
{
    enter();
    at(50);
    EXPECT_NEAR(hover(), 0.5f, 1e-6f);
    at(100);
    EXPECT_EQ(hover(), 1.0f);
}

TEST_F(MouseInteractionAnimatorTest, LeavingMidwayFallsFromTheAmountReachedOverTheFullDuration)
{
    enter();
    at(50);
    exit();
    at(100);
    // Half of the 100 ms fall has passed since 50: 0.5 × (1 - 50/100) = 0.25.
    EXPECT_NEAR(hover(), 0.25f, 1e-6f);
    at(150);
    EXPECT_EQ(hover(), 0.0f);
}

TEST_F(MouseInteractionAnimatorTest, AQuickReleaseFallsBackOverItsOwn50Milliseconds)
{
    press();
    at(25);
    EXPECT_NEAR(click(), 0.5f, 1e-6f);
    release();
    at(50);
    // Released at 25 with 0.5 reached, so 25 of the 50 ms fall leaves 0.25.
    EXPECT_NEAR(click(), 0.25f, 1e-6f);
    at(75);
    EXPECT_EQ(click(), 0.0f);
}

TEST_F(MouseInteractionAnimatorTest, PressesAnimateOnlyWithTheLeftButton)
{
    press(kit::rightButton);
    at(50);
    EXPECT_EQ(click(), 0.0f);
    EXPECT_EQ(component.animator.getUpdater(), nullptr);

    press(
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier));
    at(100);
    EXPECT_EQ(click(), 1.0f);
}

TEST_F(MouseInteractionAnimatorTest, ADisabledControlDoesNotLightUpUntilTheNextEnter)
{
    component.setEnabled(false);
    enter();
    press();
    at(100);
    EXPECT_EQ(hover(), 0.0f);
    EXPECT_EQ(click(), 0.0f);

    // Enabling alone starts nothing; the hover waits for another enter.
    component.setEnabled(true);
    at(200);
    EXPECT_EQ(hover(), 0.0f);

    enter();
    at(300);
    EXPECT_EQ(hover(), 1.0f);
}

TEST_F(MouseInteractionAnimatorTest, AControlDisabledUnderTheMouseReturnsToRest)
{
    enter();
    press();
    at(100);
    ASSERT_EQ(hover(), 1.0f);
    ASSERT_EQ(click(), 1.0f);

    component.setEnabled(false);
    // Release and exit must still animate while disabled, or the control would stay lit.
    release();
    exit();
    at(200);
    EXPECT_EQ(hover(), 0.0f);
    EXPECT_EQ(click(), 0.0f);
}

TEST_F(MouseInteractionAnimatorTest, AnExitAndAnEnterLeaveOneAnimationFromTheAmountReached)
{
    enter();
    at(50);
    exit();
    enter();
    // The enter replaces the exit's animation. No time has passed between them, so the amount is
    // still 0.5 and climbs the other half in 100 ms: 0.75 at 100.
    EXPECT_EQ(component.animator.getUpdater()->getNumRunning(), 1);
    at(100);
    EXPECT_NEAR(hover(), 0.75f, 1e-6f);
    at(150);
    EXPECT_EQ(hover(), 1.0f);
}

TEST_F(MouseInteractionAnimatorTest, StepsRedrawOnlyWhileTheAmountMoves)
{
    enter();
    at(50);
    EXPECT_TRUE(component.isMarkedForRedraw());
    // Clears the redraw mark, so the next check sees only the following step.
    kit::paintOnce(component);
    at(100);
    EXPECT_TRUE(component.isMarkedForRedraw());
    kit::paintOnce(component);

    // Already at its target: the new animation costs no redraw.
    enter();
    at(150);
    at(200);
    EXPECT_FALSE(component.isMarkedForRedraw());

    // Nothing runs any more: a refresh does nothing.
    EXPECT_EQ(component.animator.getUpdater()->update(), 0);
    EXPECT_FALSE(component.isMarkedForRedraw());
}
