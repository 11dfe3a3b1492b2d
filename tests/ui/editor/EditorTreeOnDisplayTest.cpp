/*
 * Shows the fixture's component tree in a desktop window and feeds mouse events to the window's
 * peer, so that hit testing and listeners work as they do for a user. SetUp builds the tree, opens
 * its second page and gives the model and the chain the same slot order. The tests then drag
 * blocks and click a control, and compare the tree, the model and the undo history.
 */
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "ui/editor/TreeKit.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/Screenshot.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

// The fixture's tree in a real window on the private display of run-on-xvfb.sh (ctest label `display`),
// driven by the mouse as the window's peer hands it in: JUCE's own dispatch finds the block under the
// block's title and the controls' listener.
namespace Korvel::UI
{
namespace
{
using Order = std::vector<Nullable<unsigned long>>;
using namespace Korvel::Test;

struct CountingListener : juce::MouseListener
{
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

class EditorTreeOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skipped SetUp stops here, but GoogleTest still calls TearDown, which is why that
        // checks whether the window is on the desktop.
        if (!hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
        kit.build(processor, &controlEditor);
        window.setBounds(0, 0, 400, 200);
        kit.root->setBounds(window.getLocalBounds());
        window.addAndMakeVisible(*kit.root);
        window.addToDesktop(0);
        window.setVisible(true);

        // Page "Two", with Alpha and Beta in the chain, in the model too.
        auto& main = *kit.root->children[0];
        main.pages[0]->setVisible(false);
        main.pages[1]->setVisible(true);
        chain = kit.factory.dependentContainers[UiOrder].at(0);
        auto& owned = processor.getCore().getParameterList()->ownedParameters;
        dynamic_cast<DSP::StringArrayParameter&>(*owned.at(UiOrder)).setValues(Order{0ul, 1ul});
        // Brings the blocks in line with the order just written to the model.
        chain->applySlotOrder(orderOf(processor, UiOrder));
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
        {
            window.removeAllChildren();
            window.removeFromDesktop();
        }
    }

    // The centre of `c` in the window.
    juce::Point<int> centreOf(juce::Component& c)
    {
        return window.getLocalPoint(&c, c.getLocalBounds().getCentre());
    }

    void mouseAt(juce::Point<int> position, juce::ModifierKeys buttons = {})
    {
        // Each event is stamped 10 ms after the one before, so the timestamps rise however fast
        // the test runs.
        time += 10;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
                                           buttons, juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, time);
    }

    // Members are destroyed in reverse order: the window goes before the kit with its tree, and
    // the tree before the processor it was built on.
    UiFixtureProcessor processor;
    FactoryKit<> kit;
    CountingListener controlEditor;
    juce::Component window;
    UIContainer* chain = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F(EditorTreeOnDisplay, ABlockDraggedByItsTitleOrItsFreeContentSwapsSlotsInOneStep)
{
    auto& alpha = *chain->children[0];
    auto& beta = *chain->children[1];
    struct Row
    {
        const char* name;
        juce::Component* pressed;
    };
    for (const Row row : {Row{"the title", alpha.titleLabel.get()}, Row{"the empty content", alpha.content.get()}})
    {
        SCOPED_TRACE(row.name);
        // Both rows start from the same order, in the chain and in the model, as the first row
        // leaves the blocks swapped.
        chain->applySlotOrder({0ul, 1ul});
        auto& owned = processor.getCore().getParameterList()->ownedParameters;
        dynamic_cast<DSP::StringArrayParameter&>(*owned.at(UiOrder)).setValues(Order{0ul, 1ul});
        const int steps = processor.getCore().getHistoryManager()->getStepCount();

        const auto from = centreOf(*row.pressed);
        // Moves by the distance between the block centres, so the pointer keeps its place within
        // the block wherever it was pressed.
        const auto to = from + (centreOf(beta) - centreOf(alpha));
        mouseAt(from);
        mouseAt(from, leftButton);
        // Four equal moves with the button held; the last, at 4 / 4, lands exactly on `to`.
        for (int i = 1; i <= 4; ++i)
            mouseAt(from + (to - from) * i / 4, leftButton);
        // While the button is down the blocks have already changed places on screen, but the model
        // keeps the old order.
        EXPECT_EQ(alpha.occupiedSlot, 1);
        EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, 1ul}));
        // No button is passed, which is the release: now the model is written, as a single history
        // step for the whole drag.
        mouseAt(to);

        EXPECT_EQ(orderOf(processor, UiOrder), (Order{1ul, 0ul}));
        EXPECT_EQ(processor.getCore().getHistoryManager()->getStepCount(), steps + 1);
        EXPECT_TRUE(kit.popups.empty());
        // Parks the pointer on the last pixel of the 400 x 200 window before the next row.
        mouseAt({399, 199});
    }
}

TEST_F(EditorTreeOnDisplay, ControlsTellTheControlEditorOfTheirMouse)
{
    auto& output = *kit.root->children[1];
    auto& knob = *output.children[0]->control;
    const auto at = centreOf(knob);
    mouseAt(at);
    // A right press followed by a release at the same spot; the listener must hear of one press.
    mouseAt(at, rightButton);
    mouseAt(at);
    EXPECT_EQ(controlEditor.downs, 1);
}
} // namespace
} // namespace Korvel::UI
