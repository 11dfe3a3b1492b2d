#include "ui/editor/EditorFrame.h"
#include "ui/editor/EditorSizeRules.h"
#include "ui/editor/PresetStep.h"
#include "ui/editor/RefreshSchedule.h"

#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <gtest/gtest.h>

#include <vector>

namespace Korvel::UI
{
namespace
{
using R = juce::Rectangle<int>;

// The frame of a 1200 x 640 editor with the default skin: a 46-pixel header, a 25-pixel footer 3 pixels
// (the margin) above the bottom and in from the left, reaching the right edge.
TEST(EditorFrame, PartsOfTheDesignSizedEditor)
{
    SizeReferenceComponent sizes;
    sizes.setBounds(0, 0, 1200, 640);
    DefaultSkin skin(sizes);

    const auto frame = EditorFrame::compute(1200, 640, skin, false);
    EXPECT_EQ(frame.sizeReference, R(0, 0, 1200, 640));
    EXPECT_EQ(frame.background, R(0, 0, 1200, 640));
    EXPECT_EQ(frame.header, R(0, 0, 1200, 46));
    EXPECT_EQ(frame.footer, R(3, 612, 1197, 25));
    EXPECT_TRUE(frame.keyboard.isEmpty());
    EXPECT_EQ(frame.mainContainer, R(0, 46, 1200, 566));
    EXPECT_EQ(frame.presetBrowser, R(0, 46, 1200, 566));
    EXPECT_EQ(frame.controlEditorManager, frame.mainContainer);

    // With a keyboard the strip sits on the footer and the main container gives way; the browser covers both.
    const auto keyed = EditorFrame::compute(1200, 640, skin, true);
    const int kH = static_cast<int>(skin.getKeyboardHeight());
    ASSERT_GT(kH, 0);
    EXPECT_EQ(keyed.keyboard, R(0, 612 - kH, 1200, kH));
    EXPECT_EQ(keyed.mainContainer, R(0, 46, 1200, 566 - kH));
    EXPECT_EQ(keyed.presetBrowser, R(0, 46, 1200, 566));
    EXPECT_EQ(keyed.controlEditorManager, keyed.mainContainer);
}

// At twice the opening height everything scales with it; the reference stays the first height.
TEST(EditorFrame, ScalesWithTheEditorsHeight)
{
    SizeReferenceComponent sizes;
    sizes.setBounds(0, 0, 1200, 640);
    DefaultSkin skin(sizes);
    sizes.setBounds(0, 0, 2400, 1280);
    const auto frame = EditorFrame::compute(2400, 1280, skin, false);
    EXPECT_EQ(frame.header.getHeight(), static_cast<int>(skin.getHeaderHeight()));
    EXPECT_NEAR(frame.header.getHeight(), 92, 1);
    EXPECT_EQ(frame.footer.getX(), 7);
    EXPECT_EQ(frame.footer.getBottom(), 1280 - 7);
    EXPECT_EQ(frame.footer.getRight(), 2400);
    EXPECT_EQ(frame.mainContainer.getBottom(), frame.footer.getY());
}

TEST(RefreshSchedule, OneLayoutPerBurstOfResizesAfterTheQuietTime)
{
    RefreshSchedule schedule; // a resize is pending from construction
    std::vector<double> layouts;
    auto frame = [&](double t)
    {
        if (schedule.onFrame(t).layOut) layouts.push_back(t);
    };
    for (int step = 0; step < 50; ++step)
        frame(1.0 + step * 0.01);
    ASSERT_EQ(layouts.size(), 1u);
    // The first frame more than 0.2 s after the one at 1.0 (which of two frames 10 ms apart is left to the
    // rounding of the timestamps).
    EXPECT_GT(layouts[0], 1.2 - 1e-9);
    EXPECT_LT(layouts[0], 1.21 + 1e-9);

    layouts.clear();
    // Three resizes 0.1 s apart, frames every 10 ms: one layout, 0.2 s after the last was noticed.
    for (int step = 0; step < 100; ++step)
    {
        const double t = 2.0 + step * 0.01;
        if (step == 0 || step == 10 || step == 20) schedule.noteResized();
        frame(t);
    }
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_GT(layouts[0], 2.4 - 1e-9);
    EXPECT_LT(layouts[0], 2.41 + 1e-9);
}

TEST(RefreshSchedule, PassesAtMostEveryNinetyFifthOfASecond)
{
    RefreshSchedule schedule;
    const double period = 1.0 / 95.0;
    struct Case
    {
        double t;
        bool refresh;
        double dt;
    };
    // The first pass hands dt = t; frames closer than the period skip; the next pass measures from the last.
    const std::vector<Case> cases{{0.5, true, 0.5},
                                  {0.5 + period * 0.5, false, 0},
                                  {0.5 + period * 0.99, false, 0},
                                  {0.5 + period, true, period},
                                  {0.5 + period * 3.5, true, period * 2.5},
                                  {0.5 + period * 3.5, false, 0}};
    for (const auto& c : cases)
    {
        const auto frame = schedule.onFrame(c.t);
        EXPECT_EQ(frame.refresh, c.refresh) << c.t;
        if (c.refresh)
        {
            EXPECT_NEAR(frame.dt, c.dt, 1e-12) << c.t;
        }
    }
}

TEST(EditorSizeRules, LimitsAreTruncatedProductsAndTheAspectIsTheDesigns)
{
    struct Case
    {
        Design::PluginSize size;
        int minW, minH, maxW, maxH;
        double aspect;
    };
    const std::vector<Case> cases{{{1200, 640, 0.5f, 2.0f}, 600, 320, 2400, 1280, 1.875},
                                  {{1201, 641, 0.5f, 2.0f}, 600, 320, 2402, 1282, 1201.0 / 641.0},
                                  {{1200, 640, 1.0f, 1.0f}, 1200, 640, 1200, 640, 1.875}};
    for (const auto& c : cases)
    {
        const auto rules = EditorSizeRules::of(c.size);
        EXPECT_EQ(rules.minimumWidth, c.minW);
        EXPECT_EQ(rules.minimumHeight, c.minH);
        EXPECT_EQ(rules.maximumWidth, c.maxW);
        EXPECT_EQ(rules.maximumHeight, c.maxH);
        EXPECT_DOUBLE_EQ(rules.aspectRatio, c.aspect);
    }
}

// A bare editor over the fixture's processor, sized by the rules from what the processor stored.
struct BareEditor : juce::AudioProcessorEditor
{
    explicit BareEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) {}
};

TEST(EditorSizeRules, OpeningSizeFromTheStoredBoundsWithinTheLimits)
{
    Korvel::Test::TemporaryFolder folder;
    Korvel::Test::FixtureProcessor processor(Korvel::Test::foldersBelow(folder.path().string()));
    const Design::PluginSize design{1200, 640, 0.5f, 2.0f};
    struct Case
    {
        R stored;
        int width, height;
    };
    const std::vector<Case> cases{{{}, 1200, 640},
                                  {{10, 20, 900, 480}, 900, 480},
                                  {{0, 0, 3000, 1600}, 2400, 1280},
                                  {{0, 0, 100, 50}, 600, 320},
                                  {{0, 0, 0, 700}, 1200, 640}};
    for (const auto& c : cases)
    {
        BareEditor editor(processor);
        editor.setTopLeftPosition(5, 6);
        EditorSizeRules::apply(editor, c.stored, design);
        EXPECT_EQ(editor.getWidth(), c.width) << c.stored.toString();
        EXPECT_EQ(editor.getHeight(), c.height) << c.stored.toString();
        EXPECT_EQ(editor.getPosition(), juce::Point<int>(5, 6));
        EXPECT_TRUE(editor.isResizable());
        ASSERT_NE(editor.getConstrainer(), nullptr);
        EXPECT_DOUBLE_EQ(editor.getConstrainer()->getFixedAspectRatio(), 1.875);
        EXPECT_EQ(editor.getConstrainer()->getMinimumWidth(), 600);
        EXPECT_EQ(editor.getConstrainer()->getMaximumHeight(), 1280);
    }

    // Equal scales: the host may not resize, the corner stays.
    BareEditor fixed(processor);
    EditorSizeRules::apply(fixed, {}, {1200, 640, 1.0f, 1.0f});
    EXPECT_FALSE(fixed.isResizable());
    EXPECT_EQ(fixed.getWidth(), 1200);
}

TEST(EditorSizeRules, TheProcessorKeepsTheBoundsOutsideItsState)
{
    Korvel::Test::TemporaryFolder folder;
    Korvel::Test::FixtureProcessor processor(Korvel::Test::foldersBelow(folder.path().string()));
    EXPECT_EQ(processor.getEditorBounds(), R());
    processor.setEditorBounds({1, 2, 900, 480});
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    Korvel::Test::FixtureProcessor other(Korvel::Test::foldersBelow(folder.path().string()));
    other.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(other.getEditorBounds(), R());
    EXPECT_EQ(processor.getEditorBounds(), R(1, 2, 900, 480));
}
} // namespace
} // namespace Korvel::UI

namespace Korvel::UI
{
namespace
{
TEST(PresetStep, ArrowsWrapAtBothEnds)
{
    struct Case
    {
        const char* name;
        int selected, rows, next, previous;
    };
    const std::vector<Case> cases{
        {"none", -1, 5, 0, 4},         {"first", 0, 5, 1, 4},        {"middle", 2, 5, 3, 1},
        {"last", 4, 5, 0, 3},          {"single row selected", 0, 1, 0, 0},
        {"single row, none", -1, 1, 0, 0}, {"empty", -1, 0, -1, -1}, {"beyond the list", 7, 5, 0, 4},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(PresetStep::next(c.selected, c.rows), c.next) << c.name;
        EXPECT_EQ(PresetStep::previous(c.selected, c.rows), c.previous) << c.name;
    }
}
} // namespace
} // namespace Korvel::UI
