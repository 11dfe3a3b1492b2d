/*
 * Runs the editor in a real window to check when the cascade's OpenGL drawing starts, pauses and
 * is released, and what happens to a touch still held when its page or the editor goes away. A
 * counting factory swaps in a cascade that reports its OpenGL calls to a shared GLCalls. The tests
 * run the message loop until those counts or the parameters reach the expected state. Without the
 * private display each test is skipped.
 */
#include "effect/ui/VeltoEditor.h"

#include "effect/design/CascadeVisualizer.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/plugin/VeltoProcessor.h"
#include "effect/ui/CascadeVisualizerControl.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Korvel;

// The product's editor in a window on the private virtual display (run-on-xvfb.sh; ctest label `display`).

namespace
{
// Atomic because OpenGL callbacks can run on a render thread while the test reads the counts.
struct GLCalls
{
    std::atomic<int> initialised{0};
    std::atomic<int> released{0};
    std::atomic<int> drawn{0};
};

class CountedCascade : public CascadeVisualizerControl
{
public:
    explicit CountedCascade(std::shared_ptr<GLCalls> c) : calls(std::move(c)) {}

protected:
    void initOpenGL() override
    {
        ++calls->initialised;
        CascadeVisualizerControl::initOpenGL();
    }
    void releaseOpenGL() override
    {
        ++calls->released;
        CascadeVisualizerControl::releaseOpenGL();
    }
    void drawOpenGL() override
    {
        // Counted after the base class has drawn, so a waiting test sees only finished frames.
        CascadeVisualizerControl::drawOpenGL();
        ++calls->drawn;
    }

private:
    std::shared_ptr<GLCalls> calls;
};

// The product's factory with the cascade counted.
struct CountingFactory : VeltoControlFactory
{
    explicit CountingFactory(std::shared_ptr<GLCalls> c) : calls(std::move(c)) {}
    std::unique_ptr<UI::UIControl> makeControlForType(UI::ControlTypeObject* type) override
    {
        // A null type fails the cast and goes on to the base factory like any other tag.
        if (dynamic_cast<CascadeVisualizer*>(type) != nullptr) return std::make_unique<CountedCascade>(calls);
        return VeltoControlFactory::makeControlForType(type);
    }
    std::shared_ptr<GLCalls> calls;
};

class VeltoEditorOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Korvel::Test::hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
        processor = std::make_unique<VeltoProcessor>(Korvel::Test::foldersBelow(folder.path().string()));
        processor->prepareToPlay(48000.0, 512);
        editor = std::make_unique<VeltoEditor>(*processor, std::make_unique<CountingFactory>(calls));
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
    }

    void TearDown() override
    {
        // The editor was built on a reference to the processor, so it goes first. Either pointer
        // may be null here, after a skipped SetUp or a test that closed the editor itself, and
        // reset() then does nothing.
        editor.reset();
        processor.reset();
    }

    // Page 0 "Delay" or 1 "Feedback FXs" of the main area, as automation or an undo sets it.
    void showMainPage(int page)
    {
        auto& selector = *processor->getParameterTrees().systemAudioParameters.at(0).audioParameter;
        // The host interface takes values from 0 to 1, so the parameter's own range converts the
        // page number.
        selector.setValueNotifyingHost(selector.convertTo0to1(static_cast<float>(page)));
    }

    bool waitForDraws(int count)
    {
        // Counts from the moment of the call: with 7 frames already drawn, waitForDraws(3) waits
        // for 10, so earlier frames cannot satisfy it.
        const int target = calls->drawn.load() + count;
        return Korvel::Test::runMessageLoopUntil([&] { return calls->drawn.load() >= target; });
    }

    CascadeVisualizerControl& cascade()
    {
        return *editor->controlFactory->getControlsForParameter<CascadeVisualizerControl>(CascadeShifter)
                    .front();
    }

    // Shared with the counted cascade, so the counts can still be read after the editor has been
    // destroyed.
    std::shared_ptr<GLCalls> calls = std::make_shared<GLCalls>();
    Korvel::Test::TemporaryFolder folder;
    std::unique_ptr<VeltoProcessor> processor;
    std::unique_ptr<VeltoEditor> editor;
};
} // namespace

TEST_F(VeltoEditorOnDisplay, TheCascadeDrawsOnlyOnItsPageAndItsBufferIsReleasedOnceOnClose)
{
    ASSERT_TRUE(waitForDraws(3));
    EXPECT_EQ(calls->initialised.load(), 1);

    // Feedback FXs: no more frames of the cascade once the page has slid away.
    showMainPage(1);
    // The cascade may go on drawing while the page slides, so the loop repeats until a pause of
    // 300 brings no new frame. The last count is kept here to be compared again after a longer
    // pause.
    int drawn = -1;
    ASSERT_TRUE(Korvel::Test::runMessageLoopUntil(
        [&]
        {
            const int now = calls->drawn.load();
            Korvel::Test::runMessageLoopFor(300);
            drawn = calls->drawn.load();
            return drawn == now;
        }));
    Korvel::Test::runMessageLoopFor(500);
    EXPECT_EQ(calls->drawn.load(), drawn);

    // Back on Delay it draws again, set up as before.
    showMainPage(0);
    ASSERT_TRUE(waitForDraws(3));
    // Checks the difference, not the totals, so it allows the context to be set up anew on return:
    // 1 set-up with 0 releases passes, and so does 2 with 1.
    EXPECT_EQ(calls->initialised.load() - calls->released.load(), 1);

    // Every set-up is released by the time the editor is gone.
    editor.reset();
    EXPECT_EQ(calls->released.load(), calls->initialised.load());
}

TEST_F(VeltoEditorOnDisplay, APageChangeMidTouchSwitchesTheShifterOff)
{
    ASSERT_TRUE(waitForDraws(1));
    auto& onOff = *processor->getParameterTrees().audioParameters.at(CascadeShifterOnOff).audioParameter;
    auto& shift = *processor->getParameterTrees().audioParameters.at(CascadeShifter).audioParameter;
    auto& display = cascade();
    // Pressed and never released, so the touch is still held when the page changes.
    display.mouseDown(Korvel::Test::mouseEvent(display, Korvel::Test::leftButton, {10.0f, 10.0f}));
    ASSERT_EQ(onOff.getValue(), 1.0f);
    // A shift away from zero is needed here, or its return to zero at the end would prove nothing.
    ASSERT_NE(shift.convertFrom0to1(shift.getValue()), 0.0f);

    showMainPage(1);
    // The page change takes effect through the message loop, so the switch is waited for. The
    // shift is read without a further wait and must be back at zero by then.
    EXPECT_TRUE(Korvel::Test::runMessageLoopUntil([&] { return onOff.getValue() == 0.0f; }));
    EXPECT_EQ(shift.convertFrom0to1(shift.getValue()), 0.0f);
}

TEST_F(VeltoEditorOnDisplay, ClosingTheEditorMidTouchSwitchesTheShifterOff)
{
    ASSERT_TRUE(waitForDraws(1));
    auto& onOff = *processor->getParameterTrees().audioParameters.at(CascadeShifterOnOff).audioParameter;
    auto& display = cascade();
    display.mouseDown(Korvel::Test::mouseEvent(display, Korvel::Test::leftButton, {600.0f, 10.0f}));
    ASSERT_EQ(onOff.getValue(), 1.0f);
    editor.reset();
    // Read with no message loop in between, so the switch must go off while the editor is being
    // destroyed. The parameter belongs to the processor and is still valid; the display reference
    // is not.
    EXPECT_EQ(onOff.getValue(), 0.0f);
}
