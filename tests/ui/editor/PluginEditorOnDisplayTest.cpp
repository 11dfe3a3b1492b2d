/*
 * Opens complete editors as real desktop windows and checks what depends on one: which controls a
 * display refresh reaches, and whether closing leaves windows behind. The fixture skips its tests
 * without a test display, and show() pumps the message loop until the editor reports itself
 * showing. The tests then hand onDisplayRefresh timestamps in seconds. For the refresh counts, the
 * design places tagged containers, the factory turns each tag into a control and keeps a raw
 * pointer to it, and the control records each dt it is given.
 */
#include "ui/editor/PluginEditor.h"

#include "dsp/framework/ParameterCondition.h"
#include "ui/controls/ControlEditorManager.h"
#include "ui/controls/DropdownListControl.h"
#include "ui/controls/UIControl.h"
#include "ui/editor/ControlFactory.h"
#include "ui/editor/TreeKit.h"
#include "ui/editor/UIContainer.h"
#include "ui/layout/Page.h"
#include "ui/render/OpenGLContextHolder.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/Screenshot.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// Whole editors in windows of a private virtual display (run-on-xvfb.sh; ctest label display).

namespace Korvel::UI
{
namespace
{
namespace T = Korvel::Test;

// A control that counts its refreshes.
class CountingControl : public UIControl
{
public:
    void refresh(double dt) override { seen.push_back(dt); }
    std::vector<double> seen;
};

// Empty marker that the factory recognises by dynamic_cast.
struct CountingTag : ControlTypeObject
{
};

// Ownership leaves with the returned unique_ptr, so the pointers in built are valid for as long as
// the editor keeps its controls.
class CountingFactory : public ControlFactory
{
public:
    std::unique_ptr<UIControl> makeControlForType(ControlTypeObject* type) override
    {
        if (dynamic_cast<CountingTag*>(type) == nullptr) return nullptr;
        auto control = std::make_unique<CountingControl>();
        built.push_back(control.get());
        return control;
    }
    std::vector<CountingControl*> built;
};

// One counting control bound to two parameters, one to a third that is hidden while UiEnabled is on.
class CountingDesign : public Design
{
public:
    CountingDesign()
    {
        Container both = Container().withControl<CountingTag>(this, Container::ParameterMap{
                                                                         {0ul, T::UiLevel}, {1ul, T::UiTrim}});
        Container hidden = Container().withControl<CountingTag>(this, T::UiShape);
        // The container shows while this condition holds. The test leaves UiEnabled alone, so it
        // relies on a starting value other than 0.
        hidden.visibilityConditions.conditions.push_back({T::UiEnabled, ParameterCondition::Equal, 0.0f, {}});
        hidden.visibilityConditions.operation = ParameterConditionSet::And;
        hidden.visibilityConditions.isUsed = true;
        stack = Page();
        stack.showTitle = false;
        // The test expects the factory to build in this order: both is built[0], hidden is
        // built[1].
        stack = stack.withRow({both, hidden});
    }
    Container& getStack() override { return stack; }
    PluginSize getPluginSize() const override { return {600, 320, 0.5f, 2.0f}; }

    Container stack;
};

class OpenGLFixtureProcessor : public T::UiFixtureProcessor
{
public:
    bool useOpenGLRendering() override { return true; }
};

struct PluginEditorOnDisplay : ::testing::Test
{
    void SetUp() override
    {
        if (!T::hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
    }

    // The window comes up asynchronously, hence the message loop. A failed ASSERT_TRUE leaves
    // show() itself, not the test that called it.
    static void show(PluginEditor& editor)
    {
        editor.setTopLeftPosition(40, 40);
        editor.addToDesktop(0);
        editor.setVisible(true);
        ASSERT_TRUE(T::runMessageLoopUntil([&] { return editor.isShowing(); }));
    }
};

// Passes at most every 1/95 s; each showing control once per parameter it is bound to, with the pass's dt.
TEST_F(PluginEditorOnDisplay, APassRefreshesTheShowingControlsOncePerParameter)
{
    T::UiFixtureProcessor processor(std::make_unique<CountingDesign>());
    auto factory = std::make_unique<CountingFactory>();
    // Taken before the move; it stays usable because the editor holds the factory from then on.
    auto* counting = factory.get();
    PluginEditor editor(processor, std::move(factory));
    // The test hands the timestamps.
    editor.vBlankAttachment.reset();
    show(editor);
    ASSERT_EQ(counting->built.size(), 2u);
    auto& both = *counting->built[0];
    auto& hidden = *counting->built[1];
    // The first dt counts from zero, so it is 0.5, recorded once for each of the two bound
    // parameters. The call at 0.504 comes 4 ms later, under the minimum of about 10.5 ms, and adds
    // nothing.
    editor.onDisplayRefresh(0.5);
    editor.onDisplayRefresh(0.5 + 0.004); // too soon
    ASSERT_TRUE(both.isShowing());
    EXPECT_FALSE(hidden.isShowing());
    EXPECT_EQ(both.seen, (std::vector<double>{0.5, 0.5}));
    EXPECT_TRUE(hidden.seen.empty());

    editor.onDisplayRefresh(0.52);
    ASSERT_EQ(both.seen.size(), 4u);
    // The dt runs from the last accepted pass: 0.52 - 0.5 = 0.02. Counted from the dropped call it
    // would be 0.016.
    EXPECT_NEAR(both.seen[2], 0.02, 1e-9);
    EXPECT_NEAR(both.seen[3], 0.02, 1e-9);
    EXPECT_TRUE(hidden.seen.empty());
}

// Twenty editors opened and closed while their OpenGL context renders.
TEST_F(PluginEditorOnDisplay, OpenGLEditorsOpenAndCloseWhileTheContextRuns)
{
    OpenGLFixtureProcessor processor;
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto editor = std::make_unique<PluginEditor>(processor, nullptr);
        ASSERT_NE(editor->openGLContextHolder, nullptr);
        show(*editor);
        editor->onDisplayRefresh(1.0);
        // The frame is laid out 0.2 s after the last resize; 0.3 s between the two timestamps is
        // past that wait.
        editor->onDisplayRefresh(1.3);
        // Points into the editor, so it must not be used after the reset below.
        auto* holder = editor->openGLContextHolder.get();
        ASSERT_TRUE(T::runMessageLoopUntil([holder] { return holder->isContextLive(); })) << cycle;
        T::runMessageLoopFor(30);
        editor.reset();
        EXPECT_EQ(processor.getListener(), nullptr);
    }
    T::runMessageLoopFor(50);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}

// Closing with the value editor's call-out and a dropdown's menu open leaves no window behind.
TEST_F(PluginEditorOnDisplay, ClosingWithACallOutAndAMenuOpenLeavesNoWindow)
{
    T::UiFixtureProcessor processor;
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    auto editor = std::make_unique<PluginEditor>(processor, nullptr);
    editor->setSize(1200, 640);
    show(*editor);
    editor->onDisplayRefresh(1.0);
    editor->onDisplayRefresh(1.3);
    editor->toFront(true);
    // JUCE closes a popup menu when its process is not in the foreground, so this wait comes
    // before the menu. Its result is not asserted.
    T::runMessageLoopUntil([] { return juce::Process::isForegroundProcess(); });

    auto* knob = T::findNode(*editor->mainContainer, "Level");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->control, nullptr);
    editor->controlEditorManager->openEditor(*knob->control);
    ASSERT_TRUE(T::runMessageLoopUntil([&] { return editor->controlEditorManager->getCallOutBox() != nullptr; }));
    juce::PopupMenu menu;
    menu.addItem(1, "One");
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(editor->header.get()));
    // The editor and the call-out account for two windows, so the count exceeds this threshold
    // once the menu is up too.
    ASSERT_TRUE(T::runMessageLoopUntil([&] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore + 2; }));

    editor.reset();
    // Windows may go away asynchronously, so this allows up to 5000 ms; the check below reports
    // the count if some remain.
    T::runMessageLoopUntil([&] { return juce::Desktop::getInstance().getNumComponents() == windowsBefore; }, 5000);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windowsBefore);
}
} // namespace
} // namespace Korvel::UI
