#include "ui/editor/TreeKit.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

namespace Korvel::UI
{
namespace
{
using Rect = juce::Rectangle<int>;
using namespace Korvel::Test;

// The fixture's tree with the chain at 200 x 100 holding Alpha and Beta; the clock stands at 0 until a
// test moves it, and each step of a slide or fade is one update of the node's animator.
struct Animated : ::testing::Test
{
    Animated()
    {
        kit.build(processor);
        chain = kit.factory.dependentContainers[UiOrder].at(0);
        chain->setBounds(0, 0, 200, 100);
        chain->applySlotOrder({0ul, 1ul});
    }

    UIContainer& block(unsigned long id) { return *chain->children.at(id); }
    void dragTo(UIContainer& b, float x)
    {
        b.mouseDown(dragEvent(*chain, b, {10, 10}, {10, 10}, false));
        b.mouseDrag(dragEvent(*chain, b, {x, 10}, {10, 10}, true));
    }
    void releaseAt(UIContainer& b, float x) { b.mouseUp(dragEvent(*chain, b, {x, 10}, {10, 10}, true)); }
    void stepTo(UIContainer& node, double ms)
    {
        kit.clock.advanceTo(ms);
        ASSERT_NE(node.animatorUpdater, nullptr);
        node.animatorUpdater->update();
    }

    UiFixtureProcessor processor;
    FactoryKit<> kit;
    UIContainer* chain = nullptr;
};

TEST_F(Animated, TheFirstSlotChangeMovesAtOnceLaterOnesSlide)
{
    auto& alpha = block(0);
    auto& beta = block(1);

    // First change after building: Beta jumps into slot 0.
    dragTo(alpha, 120);
    EXPECT_EQ(beta.getBounds(), Rect(0, 0, 100, 100));

    // Back over slot 0 in the same drag: Beta slides to slot 1 over 100 ms, eased in and out (slow at
    // first, halfway at half time).
    alpha.mouseDrag(dragEvent(*chain, alpha, {10, 10}, {10, 10}, true));
    EXPECT_EQ(beta.getBounds(), Rect(0, 0, 100, 100));
    stepTo(*chain, 25.0);
    const int quarter = beta.getX();
    EXPECT_GT(quarter, 0);
    EXPECT_LT(quarter, 25);
    stepTo(*chain, 50.0);
    EXPECT_EQ(beta.getBounds(), Rect(50, 0, 100, 100));
    stepTo(*chain, 100.0);
    EXPECT_EQ(beta.getBounds(), Rect(100, 0, 100, 100));
    EXPECT_EQ(chain->animatorUpdater->getNumRunning(), 0);
    // The dragged block is never moved by the slide.
    EXPECT_EQ(alpha.getBounds(), Rect(0, 0, 100, 100));
    releaseAt(alpha, 10);
}

TEST_F(Animated, AfterARemovalTheNextSlotChangeMovesAtOnceAgain)
{
    auto& alpha = block(0);
    auto& beta = block(1);
    dragTo(alpha, 120);
    releaseAt(alpha, 120);
    chain->applySlotOrder({0ul, 1ul});

    // Beta leaves through its dropdown: the slide animator goes.
    beta.blockSelector->getComboBox().setSelectedId(1, juce::sendNotificationSync);
    EXPECT_TRUE(chain->dragAnimator.isEmpty());
    chain->applySlotOrder({0ul, 2ul});

    auto& gamma = block(2);
    dragTo(alpha, 120);
    EXPECT_EQ(gamma.getBounds(), Rect(0, 0, 100, 100));
    releaseAt(alpha, 120);
}

TEST_F(Animated, TheFirstActivityIsShownAtOnceLaterChangesFade)
{
    auto& output = *kit.root->children[1];
    auto& knob = *output.children[0];
    auto titleAlpha = [](UIContainer& node)
    { return node.titleLabel->findColour(juce::Label::textColourId).getAlpha(); };

    output.setIsActive(false);
    EXPECT_EQ(output.activity, 0.0f);
    EXPECT_EQ(titleAlpha(output), 102);
    // Children follow, their controls with them.
    EXPECT_EQ(knob.activity, 0.0f);
    EXPECT_EQ(knob.control->getActivity(), 0.0f);
    EXPECT_EQ(titleAlpha(knob), 102);

    output.setIsActive(true);
    EXPECT_EQ(output.activity, 0.0f);
    stepTo(output, 25.0);
    EXPECT_FLOAT_EQ(output.activity, 0.5f);
    stepTo(knob, 25.0);
    EXPECT_FLOAT_EQ(knob.control->getActivity(), 0.5f);
    stepTo(output, 50.0);
    stepTo(knob, 50.0);
    EXPECT_EQ(output.activity, 1.0f);
    EXPECT_EQ(titleAlpha(output), 255);
    EXPECT_EQ(knob.control->getActivity(), 1.0f);

    // Asking again for the state it has changes nothing.
    output.setIsActive(true);
    EXPECT_EQ(output.animatorUpdater->getNumRunning(), 0);
}

// A window refreshes the updater while nothing moves, which lets go of finished animators: a later change
// must still be stepped there.
TEST_F(Animated, ChangesAfterIdleRefreshesStillFadeAndSlide)
{
    auto& output = *kit.root->children[1];
    output.setIsActive(false);
    stepTo(output, 10.0);
    stepTo(output, 20.0);
    output.setIsActive(true);
    stepTo(output, 45.0);
    EXPECT_FLOAT_EQ(output.activity, 0.5f);
    stepTo(output, 70.0);
    EXPECT_EQ(output.activity, 1.0f);

    // Idle refreshes for longer than a fade after it finished: the next change fades from its own start,
    // not from the finished one's.
    stepTo(output, 100.0);
    stepTo(output, 130.0);
    output.setIsActive(false);
    EXPECT_EQ(output.activity, 1.0f);
    stepTo(output, 155.0);
    EXPECT_FLOAT_EQ(output.activity, 0.5f);
    stepTo(output, 180.0);
    EXPECT_EQ(output.activity, 0.0f);

    auto& alpha = block(0);
    auto& beta = block(1);
    dragTo(alpha, 120);
    stepTo(*chain, 80.0);
    stepTo(*chain, 90.0);
    alpha.mouseDrag(dragEvent(*chain, alpha, {10, 10}, {10, 10}, true));
    stepTo(*chain, 140.0);
    EXPECT_EQ(beta.getBounds(), Rect(50, 0, 100, 100));
    stepTo(*chain, 190.0);
    EXPECT_EQ(beta.getBounds(), Rect(100, 0, 100, 100));
    releaseAt(alpha, 10);
}

TEST_F(Animated, PagesKeepTheirOwnActivity)
{
    auto& main = *kit.root->children[0];
    main.setIsActive(false);
    EXPECT_EQ(main.activity, 0.0f);
    EXPECT_EQ(main.pages[0]->activity, 1.0f);
    EXPECT_EQ(main.pages[0]->children[0]->control->getActivity(), 1.0f);

    // A first call for the state it already has still shows it.
    auto& output = *kit.root->children[1];
    output.setIsActive(true);
    EXPECT_EQ(output.titleLabel->findColour(juce::Label::textColourId), juce::Colour(0xFFF8F8F8));
}
} // namespace
} // namespace Korvel::UI
