/*
 * Drives editors without a window: each test builds one on a processor, calls its refresh, timer
 * and button callbacks by hand, and reads the resulting component state. Parameter changes are
 * queued and reach the tree in a refresh pass or the first paint, while notices, undo state and
 * the preset name reach the footer and header on a timer tick, so a test must run the right one
 * before it checks. The processor outlives the editors opened on it, and carries bounds and
 * parameter values from one to the next. Time belongs to the tests: t feeds the refresh passes in
 * seconds, now feeds the footer's clock in milliseconds.
 */
#include "ui/editor/PluginEditor.h"

#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/browser/PresetBrowser.h"
#include "ui/controls/ControlEditorManager.h"
#include "ui/displays/KeyboardContainer.h"
#include "ui/editor/ControlFactory.h"
#include "ui/editor/TreeKit.h"
#include "ui/editor/UIContainer.h"
#include "ui/render/BackgroundComponent.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korvel::UI
{
namespace
{
using Korvel::Test::UiFixtureProcessor;
namespace T = Korvel::Test;

// The fixture's design at the product's size.
class DesignSizedFixture : public T::UiFixtureDesign
{
public:
    // The last two numbers are the smallest and largest scale: an editor may be up to 2.0 * 1200 =
    // 2400 wide, which the size test checks.
    PluginSize getPluginSize() const override { return {1200, 640, 0.5f, 2.0f}; }
};

// Records the hooks' calls; the footer's clock is the test's.
class RecordingEditor : public PluginEditor
{
public:
    // The clock is read through the pointer at each call, so a test moves time by writing to the
    // variable, which must outlive the editor. Without a clock the time stays 0.
    explicit RecordingEditor(DSP::PluginProcessor& p, std::int64_t* clock = nullptr)
        : PluginEditor(p, nullptr, [clock] { return clock != nullptr ? *clock : std::int64_t(0); })
    {
    }
    // Replaces the base hook without calling it. An empty index is recorded as 999, and the change
    // is stored before onChange runs, so a callback can queue more without disturbing the record.
    void parameterChanged(Nullable<unsigned long> index, float value) override
    {
        changes.emplace_back(index.value_or(999), value);
        if (onChange) onChange(index, value);
    }
    std::vector<std::pair<unsigned long, float>> changes;
    std::function<void(Nullable<unsigned long>, float)> onChange;
};

// Owns the processor, the clock and the refresh time that its editors refer to, so an editor must
// be gone before the fixture is.
struct EditorFixture : ::testing::Test
{
    explicit EditorFixture(std::unique_ptr<Design> design = std::make_unique<DesignSizedFixture>())
        : processor(std::move(design))
    {
        processor.prepareToPlay(48000.0, 64);
    }

    std::unique_ptr<RecordingEditor> open() { return std::make_unique<RecordingEditor>(processor, &now); }
    DSP::Parameter& model(unsigned long index) { return *processor.getCore().getParameterAt(index); }
    // Changes a parameter the way a host does. The value is given in the parameter's own units and
    // converted to the 0 to 1 range that setValueNotifyingHost takes.
    void setHost(unsigned long index, float plain)
    {
        auto& host = *processor.getParameterTrees().audioParameters.at(index).audioParameter;
        host.setValueNotifyingHost(host.convertTo0to1(plain));
    }
    // One refresh pass, 20 ms after the last one.
    void pass(PluginEditor& editor)
    {
        // 20 ms is above the editor's minimum interval of 1/95 s, about 10.5 ms, so no pass is
        // dropped for coming too soon. The first one runs at 1.02.
        t += 0.02;
        editor.onDisplayRefresh(t);
    }
    UIContainer& node(PluginEditor& editor, const std::string& title)
    {
        auto* found = T::findNode(*editor.mainContainer, title);
        EXPECT_NE(found, nullptr) << title;
        return *found;
    }

    std::int64_t now = 1'000'000;
    double t = 1.0;
    UiFixtureProcessor processor;
};

// Construction registers the editor's queues as the processor's listener and marks the core as
// having a UI; destruction has to undo both, or the processor would keep a pointer to a dead
// editor.
TEST_F(EditorFixture, OpensWithItsTreeAttachedAndInOrder)
{
    auto editor = open();
    EXPECT_EQ(processor.getListener(), &editor->queues);
    EXPECT_TRUE(processor.getCore().getHasUI());
    EXPECT_EQ(editor->keyboard, nullptr);
    EXPECT_EQ(editor->openGLContextHolder, nullptr); // the fixture draws without OpenGL

    ASSERT_EQ(editor->getNumChildComponents(), 3); // size reference, background, resize corner
    EXPECT_EQ(editor->getChildComponent(0), editor->sizeReferenceComponent.get());
    EXPECT_EQ(editor->getChildComponent(1), editor->background.get());
    // JUCE draws children in index order, so the preset browser, being last, lies over the others
    // when it is visible.
    const std::vector<juce::Component*> order{editor->mainContainer.get(), editor->header.get(),
                                              editor->footer.get(), editor->controlEditorManager.get(),
                                              editor->presetBrowser.get()};
    ASSERT_EQ(editor->background->getNumChildComponents(), static_cast<int>(order.size()));
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        EXPECT_EQ(editor->background->getChildComponent(i), order[static_cast<std::size_t>(i)]) << i;

    // Lower numbers take keyboard focus first. The browser holds 2 and the optional keyboard 7, as
    // later tests check.
    EXPECT_EQ(editor->controlEditorManager->getExplicitFocusOrder(), 3);
    EXPECT_EQ(editor->footer->getExplicitFocusOrder(), 4);
    EXPECT_EQ(editor->header->getExplicitFocusOrder(), 5);
    EXPECT_EQ(editor->mainContainer->getExplicitFocusOrder(), 6);
    EXPECT_FALSE(editor->getWantsKeyboardFocus());
    EXPECT_EQ(editor->header->presetButton.getSkinData().texts, std::vector<juce::String>{"Default"});
    EXPECT_EQ(&editor->getLookAndFeel(), &editor->lookAndFeel);

    editor.reset();
    EXPECT_EQ(processor.getListener(), nullptr);
    EXPECT_FALSE(processor.getCore().getHasUI());
}

// The processor remembers the bounds of the last editor, so the second one opens at the size the
// first was given.
TEST_F(EditorFixture, SizesFromTheDesignAndTheLastEditor)
{
    {
        auto first = open();
        EXPECT_EQ(first->getWidth(), 1200);
        EXPECT_EQ(first->getHeight(), 640);
        first->setSize(900, 480);
    }
    {
        auto second = open();
        EXPECT_EQ(second->getWidth(), 900);
        EXPECT_EQ(second->getHeight(), 480);
    }
    // Too large in both directions; the width is held to 2.0 * 1200 = 2400.
    processor.setEditorBounds({0, 0, 3000, 1600});
    EXPECT_EQ(open()->getBounds().getWidth(), 2400);
    // A height of 700 alone would lie within the limits of 320 to 1280, but with a width of 0 the
    // stored size is not used and the design's 640 applies.
    processor.setEditorBounds({0, 0, 0, 700});
    EXPECT_EQ(open()->getHeight(), 640);
}

// The state set before the editor opens is drawn by its first paint, before any refresh pass.
TEST_F(EditorFixture, TheFirstPaintShowsSlotOrderPagesConditionsAndAlternatives)
{
    setHost(T::UiShape, 1.0f);   // the slider in the knob's place
    setHost(T::UiEnabled, 0.0f); // "Output" inactive
    auto* order = dynamic_cast<DSP::StringArrayParameter*>(
        processor.getCore().getParameterList()->ownedParameters.at(T::UiOrder).get());
    // Slot 0 gets item 2 and slot 1 gets item 0. Item 1 is in no slot, so "Gamma" comes first,
    // "Alpha" second, and "Beta" is hidden.
    order->setValues(std::vector<Nullable<unsigned long>>{2ul, 0ul});
    // The page selector is an extra parameter, so its host side is looked up among the system
    // parameters by the selector's own index.
    auto* selector = processor.getCore().getParameterList()->extraParameters.at(0);
    auto& host = *processor.getParameterTrees().systemAudioParameters.at(*selector->index).audioParameter;
    host.setValueNotifyingHost(host.convertTo0to1(1.0f)); // page "Two"

    auto editor = open();
    auto& main = node(*editor, "Main");
    auto& output = node(*editor, "Output");
    auto& alpha = node(*editor, "Alpha");
    auto& gamma = node(*editor, "Gamma");
    ASSERT_EQ(main.pages.size(), 2u);
    // The pixels are not examined, so a tiny image will do; painting matters here for the queued
    // state it applies first.
    juce::Image image(juce::Image::ARGB, 4, 4, true);
    juce::Graphics g(image);
    editor->paintEntireComponent(g, false);

    EXPECT_FALSE(main.pages[0]->isVisible());
    EXPECT_TRUE(main.pages[1]->isVisible());
    EXPECT_FALSE(output.isActive);
    EXPECT_TRUE(gamma.isVisible());
    EXPECT_TRUE(alpha.isVisible());
    EXPECT_FALSE(node(*editor, "Beta").isVisible());
    EXPECT_EQ(gamma.occupiedSlot, 0);
    EXPECT_EQ(alpha.occupiedSlot, 1);
    auto& knob = *T::findNode(*editor->mainContainer, "Level");
    ASSERT_EQ(knob.alternativeComponents.size(), 2u);
    EXPECT_FALSE(knob.alternativeComponents[0]->isVisible());
    EXPECT_TRUE(knob.alternativeComponents[1]->isVisible());

    // The queue ran once: a pass now finds nothing to hand the hook.
    const auto hooks = editor->changes.size();
    EXPECT_GT(hooks, 0u);
    pass(*editor);
    EXPECT_EQ(editor->changes.size(), hooks);
}

TEST_F(EditorFixture, PagesAlternativesAndConditionsFollowTheQueuedChanges)
{
    auto editor = open();
    pass(*editor);
    auto& main = node(*editor, "Main");
    struct PageCase
    {
        float value;
        int shown; // -1: none
    };
    // The expected pages fit rounding to the nearest number with halves going away from zero: 0.4
    // gives 0, 0.5 and 1.49 give 1. 2.5 gives 3 and -0.5 gives -1, where there is no page, so both
    // are hidden. The closing 0.0 shows that the tree recovers from that.
    for (const auto& c : std::vector<PageCase>{{0.4f, 0}, {0.5f, 1}, {1.49f, 1}, {2.5f, -1}, {-0.5f, -1}, {0.0f, 0}})
    {
        // With true as the last argument, index 0 means the page selector; the ordinary parameters
        // below are passed with false.
        editor->updateParameter(0ul, c.value, true);
        pass(*editor);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(main.pages[static_cast<std::size_t>(i)]->isVisible(), i == c.shown) << c.value;
    }

    auto& knob = *T::findNode(*editor->mainContainer, "Level");
    // The value is rounded and looked up in the choices: 2.0 takes the third entry, 0, and 0.6
    // rounds to 1 and takes the second, 1. 5.0 lies past the list, so it stands for component 5,
    // which does not exist, and both are hidden.
    struct AlternativeCase
    {
        float value;
        int shown;
    };
    // Choices through {0, 1, 0}; one the list does not cover is the position itself.
    for (const auto& c : std::vector<AlternativeCase>{{0.0f, 0}, {1.0f, 1}, {2.0f, 0}, {5.0f, -1}, {0.6f, 1}})
    {
        editor->updateParameter(T::UiShape, c.value, false);
        pass(*editor);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(knob.alternativeComponents[static_cast<std::size_t>(i)]->isVisible(), i == c.shown)
                << c.value;
    }

    // Conditions read the model, not the queued value.
    auto& output = node(*editor, "Output");
    model(T::UiEnabled).setValue(0.0f);
    // The queued value contradicts the model on purpose. The change merely triggers the
    // evaluation, so "Output" follows the model's 0 and goes inactive; the second half checks the
    // reverse.
    editor->updateParameter(T::UiEnabled, 1.0f, false);
    pass(*editor);
    EXPECT_FALSE(output.isActive);
    model(T::UiEnabled).setValue(1.0f);
    editor->updateParameter(T::UiEnabled, 0.0f, false);
    pass(*editor);
    EXPECT_TRUE(output.isActive);
}

TEST_F(EditorFixture, QueuedChangesAreAllAppliedInOrderAndAFullQueueResyncs)
{
    auto editor = open();
    pass(*editor);
    // Drops what opening the editor queued, so that the exact comparisons below see this test's
    // changes alone.
    editor->changes.clear();
    editor->updateParameter(T::UiLevel, 0.25f, false);
    editor->updateParameter(T::UiLevel, 0.75f, false);
    // What a hook queues during a pass comes at the next.
    editor->onChange = [&](Nullable<unsigned long> index, float)
    {
        // Runs for both level changes, so UiShape is queued twice. The next pass must deliver both
        // equal entries, since the queue does not merge repeats.
        if (index == T::UiLevel) editor->updateParameter(T::UiShape, 2.0f, false);
    };
    pass(*editor);
    EXPECT_EQ(editor->changes, (std::vector<std::pair<unsigned long, float>>{{T::UiLevel, 0.25f}, {T::UiLevel, 0.75f}}));
    editor->onChange = nullptr;
    editor->changes.clear();
    pass(*editor);
    EXPECT_EQ(editor->changes, (std::vector<std::pair<unsigned long, float>>{{T::UiShape, 2.0f}, {T::UiShape, 2.0f}}));

    // Past the capacity: what was queued, then every parameter's model value, the last one winning.
    model(T::UiLevel).setValue(0.125f);
    // Pushes ten more than fit. The queue keeps the first kParameterChangeCapacity entries at 0.5
    // and loses the rest, and the pass makes up for the loss by reporting the model's values
    // afterwards.
    for (std::size_t i = 0; i < EditorQueues::kParameterChangeCapacity + 10; ++i)
        editor->updateParameter(T::UiLevel, 0.5f, false);
    editor->changes.clear();
    pass(*editor);
    ASSERT_FALSE(editor->changes.empty());
    float lastLevel = -1.0f;
    std::size_t levelChanges = 0;
    for (const auto& [index, value] : editor->changes)
        if (index == T::UiLevel)
        {
            lastLevel = value;
            ++levelChanges;
        }
    // One call for each queued entry plus one from the resync, which comes last and carries the
    // model's 0.125 in place of the stale 0.5.
    EXPECT_EQ(levelChanges, EditorQueues::kParameterChangeCapacity + 1);
    EXPECT_EQ(lastLevel, 0.125f);
    // The resync adds one entry fewer than UiParameterCount, its single UiLevel entry included.
    EXPECT_EQ(editor->changes.size(), EditorQueues::kParameterChangeCapacity + T::UiParameterCount - 1);
}

// The frame of the design-sized editor, laid out once per burst of resizes, 0.2 s after the last.
TEST_F(EditorFixture, TheFrameIsLaidOutAfterTheLastResize)
{
    auto opened = open();
    auto& editor = *opened;
    // The wait starts with this pass: at 1.1 only 0.1 s have gone by and the header is still
    // empty, at 1.21 the 0.2 s are over.
    editor.onDisplayRefresh(1.0);
    editor.onDisplayRefresh(1.1);
    EXPECT_TRUE(editor.header->getBounds().isEmpty());
    editor.onDisplayRefresh(1.21);
    // The main container fills the space between the bars: 46 + 566 = 612, where the footer
    // starts. The footer begins 3 pixels from the left and ends at 637, 3 above the bottom.
    EXPECT_EQ(editor.header->getBounds(), juce::Rectangle<int>(0, 0, 1200, 46));
    EXPECT_EQ(editor.footer->getBounds(), juce::Rectangle<int>(3, 612, 1197, 25));
    EXPECT_EQ(editor.mainContainer->getBounds(), juce::Rectangle<int>(0, 46, 1200, 566));
    EXPECT_EQ(editor.controlEditorManager->getBounds(), editor.mainContainer->getBounds());

    int layouts = 0;
    double last = 0.0;
    for (int step = 0; step < 100; ++step)
    {
        // Steps of 10 ms fall just under the minimum interval between passes, so some of these
        // calls do nothing.
        const double t = 2.0 + step * 0.01;
        // Step 0 sets the size the editor already has. Steps 10 and 20 change it, at 2.1 and 2.2,
        // and the second restarts the wait, so the layout is due at 2.4.
        if (step == 0 || step == 10 || step == 20) editor.setSize(1200 + step * 2, 640 + step);
        const auto before = editor.header->getWidth();
        editor.onDisplayRefresh(t);
        // Both real resizes change the width, so a new header width is the sign that a layout ran.
        if (editor.header->getWidth() != before)
        {
            ++layouts;
            last = t;
        }
    }
    EXPECT_EQ(layouts, 1);
    // Allows one 10 ms step after the due time; the 1e-9 absorbs rounding in the computed
    // timestamps.
    EXPECT_GT(last, 2.4 - 1e-9);
    EXPECT_LT(last, 2.41 + 1e-9);
    EXPECT_EQ(editor.header->getWidth(), editor.getWidth());
}

// A notice that came before the editor shows at its first tick and goes after five seconds of the footer's
// clock.
TEST_F(EditorFixture, AStoredNoticeReachesTheFooterAtTheFirstTick)
{
    // No editor exists yet, so the processor has to keep the notice until one asks for it.
    processor.onNewVersionAvailable("1.2.8", "1.3.0");
    auto editor = open();
    auto& footer = *editor->footer;
    EXPECT_FALSE(footer.updateButton.isVisible());
    editor->timerCallback();
    EXPECT_TRUE(footer.updateButton.isVisible());
    EXPECT_EQ(footer.updateButton.getButton().getButtonText(), "Update available: 1.3.0");
    EXPECT_TRUE(footer.timedLabel.isVisible());
    EXPECT_EQ(footer.timedLabel.getText(), "Version 1.3.0 is available");
    EXPECT_FALSE(footer.permanentLabel.isVisible());

    // 4999 ms is just short of the five seconds; the 2 ms added below make 5001 and the permanent
    // label takes over again.
    now += 4999;
    editor->timerCallback();
    EXPECT_TRUE(footer.timedLabel.isVisible());
    now += 2;
    editor->timerCallback();
    EXPECT_FALSE(footer.timedLabel.isVisible());
    EXPECT_TRUE(footer.permanentLabel.isVisible());
}

TEST_F(EditorFixture, UndoRedoAndTheModifiedMarkFollowTheHistory)
{
    auto editor = open();
    auto& header = *editor->header;
    auto& presets = *processor.getCore().getPresetManager();
    // Returns the preset button's text as last drawn. The button takes the name and its star on a
    // timer tick, which is why each check below follows a timerCallback.
    auto name = [&]
    {
        const auto& texts = header.presetButton.getSkinData().texts;
        return texts.size() == 1 ? texts[0] : juce::String("(not one text)");
    };
    editor->timerCallback();
    EXPECT_EQ(name(), "Default");
    EXPECT_EQ(header.undoButton.getActivity(), 0.0f);
    EXPECT_FALSE(header.redoButton.getButton().isEnabled());

    // Opens a step of its own for the change that follows, so that one undo takes back exactly
    // that change.
    processor.getCore().getHistoryManager()->beginNewStep();
    setHost(T::UiLevel, 0.9f);
    editor->timerCallback();
    EXPECT_EQ(name(), "*Default");
    EXPECT_EQ(header.undoButton.getActivity(), 1.0f);
    EXPECT_TRUE(header.undoButton.getButton().isEnabled());
    // The star has two sources: this flag, which follows the undo position, and presets.modified,
    // which is set further down. Either one is enough to show it.
    EXPECT_TRUE(presets.historyModified.load());

    editor->onUndo();
    editor->timerCallback();
    EXPECT_FLOAT_EQ(model(T::UiLevel).getRawValue(), 0.5f);
    EXPECT_EQ(name(), "Default");
    EXPECT_EQ(header.undoButton.getActivity(), 0.0f);
    EXPECT_EQ(header.redoButton.getActivity(), 1.0f);

    editor->onRedo();
    editor->timerCallback();
    EXPECT_FLOAT_EQ(model(T::UiLevel).getRawValue(), 0.9f);
    EXPECT_EQ(name(), "*Default");

    // The stored mark stays after undoing back to the start.
    presets.modified.store(true);
    // Undoing returns the history to its start, which removed the star earlier; here the stored
    // flag keeps it.
    editor->onUndo();
    editor->timerCallback();
    EXPECT_EQ(name(), "*Default");

    // Randomise is one undo step: one undo brings every parameter back.
    auto& history = *processor.getCore().getHistoryManager();
    std::vector<float> before;
    for (unsigned long i : {T::UiLevel, T::UiShape, T::UiTrim})
        before.push_back(model(i).getRawValue());
    const int position = history.getPosition();
    // Fixes the sequence of std::rand, so repeated runs draw the same values from it.
    std::srand(7);
    editor->onParametersRandomize();
    EXPECT_EQ(history.getPosition(), position + 1);
    editor->onUndo();
    std::vector<float> after;
    for (unsigned long i : {T::UiLevel, T::UiShape, T::UiTrim})
        after.push_back(model(i).getRawValue());
    EXPECT_EQ(after, before);
}

// Opening and closing while another thread processes and automates: nothing reaches a closed editor (the
// sanitizer run checks the races), and every editor leaves the processor detached.
TEST_F(EditorFixture, ConcurrentOpenAndCloseWhileProcessingAndAutomating)
{
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 64);
            juce::MidiBuffer midi;
            float shown[2] = {0.25f, 0.5f};
            int block = 0;
            while (!stop.load())
            {
                buffer.clear();
                processor.processBlock(buffer, midi);
                // Steps UiLevel through 0.0 to 0.9, one tenth per block, so the editor's queue is
                // being filled while editors open and close.
                setHost(T::UiLevel, static_cast<float>(block % 10) / 10.0f);
                {
                    // As the core reports them, inside the block's lock.
                    const juce::ScopedLock lock(processor.processLock);
                    processor.visualizableValueChanged(T::UiLevel, shown, 2, 0.0f, 1.0f, 0.5f);
                    if (block % 7 == 0) processor.visualisationEnded(T::UiLevel);
                }
                ++block;
            }
        });
    for (int cycle = 0; cycle < 100; ++cycle)
    {
        auto editor = open();
        pass(*editor);
        editor->timerCallback();
        editor.reset();
        // An EXPECT rather than an ASSERT: returning early would destroy the running thread object
        // unjoined, which terminates the program.
        EXPECT_EQ(processor.getListener(), nullptr);
    }
    // Must come before the join, since the thread loops until it sees the flag.
    stop.store(true);
    audio.join();
}

// A product with the keyboard flag: the strip with its wheels, and the keyboard's MIDI into the next block.
TEST(PluginEditorKeyboard, TheStripSendsMidiAndAHeldKeyIsReleasedOnClose)
{
    T::TemporaryFolder folder;
    // The true switches the keyboard on; the editors of the other fixture have a null keyboard.
    T::FixtureProcessor processor(T::foldersBelow(folder.path().string()), T::fixtureProperties(true));
    processor.prepareToPlay(48000.0, 64);
    auto editor = std::make_unique<PluginEditor>(processor, nullptr);
    ASSERT_NE(editor->keyboard, nullptr);
    EXPECT_EQ(editor->keyboard->getExplicitFocusOrder(), 7);
    EXPECT_EQ(editor->background->getChildComponent(1), editor->keyboard.get());
    // The pitch wheel rests in the middle of its range, the modulation wheel at the bottom.
    EXPECT_EQ(editor->keyboard->wheels->pitchWheel->getSlider().getValue(), 0.5);
    EXPECT_EQ(editor->keyboard->wheels->modWheel->getSlider().getValue(), 0.0);

    // Processes one silent block and returns the raw bytes of each MIDI message found in the
    // buffer afterwards. A block takes what the editor has queued, so each call returns just the
    // messages sent since the one before.
    auto blockMidi = [&]
    {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
        std::vector<std::vector<int>> bytes;
        for (const auto event : midi)
        {
            EXPECT_EQ(event.samplePosition, 0);
            bytes.push_back(std::vector<int>(event.data, event.data + event.numBytes));
        }
        return bytes;
    };
    // Note numbers keep their low seven bits: 200 - 128 = 72. The note goes out with velocity 100.
    editor->noteOnUI(200);
    // The fraction is cut off, not rounded: 8191 = 63 * 128 + 127, which is sent low byte first as
    // 0x7F, 0x3F.
    editor->pitchWheelUI(8191.9f);
    editor->modWheelUI(127.0f);
    editor->noteOffUI(60);
    EXPECT_EQ(blockMidi(), (std::vector<std::vector<int>>{
                               {0x90, 72, 100}, {0xE0, 0x7F, 0x3F}, {0xB0, 0x01, 0x7F}, {0x80, 60, 0}}));

    // A key held by the mouse when the editor closes sends its note-off.
    editor->setSize(1200, 640);
    // Lays the frame out at once instead of waiting for refresh passes; without it the keys would
    // have no area to click.
    editor->layOutFrame();
    auto& keys = *editor->keyboard->keyboard;
    const auto& key = *keys.getKeys().at(60);
    ASSERT_FALSE(key.getBounds().isEmpty());
    // Aims at 0.9 of the key's height, near the front edge, where the shorter black keys do not
    // cover a white one.
    keys.mouseDown(T::mouseEvent(keys, T::leftButton,
                                 key.getBounds().getCentre().toFloat().withY(key.getHeight() * 0.9f)));
    EXPECT_EQ(blockMidi(), (std::vector<std::vector<int>>{{0x90, 60, 100}}));
    editor.reset();
    // The note-off is queued in the processor, so it survives the editor and comes out with the
    // next block.
    EXPECT_EQ(blockMidi(), (std::vector<std::vector<int>>{{0x80, 60, 0}}));
}
TEST_F(EditorFixture, TheBrowserToggleDisablesTheMainContainerAndKeepsTheHeader)
{
    auto editor = open();
    auto& browser = *editor->presetBrowser;
    EXPECT_FALSE(browser.isVisible());
    EXPECT_EQ(browser.getExplicitFocusOrder(), 2);
    editor->onPresetButtonClicked();
    EXPECT_TRUE(browser.isVisible());
    EXPECT_FALSE(editor->mainContainer->isEnabled());
    EXPECT_TRUE(editor->header->isEnabled());
    auto& background = *editor->background;
    // The highest index is the front, so opening the browser also lifts the header above it, where
    // its preset button can still be clicked to close the browser.
    EXPECT_EQ(background.getIndexOfChildComponent(editor->header.get()), background.getNumChildComponents() - 1);
    editor->onPresetButtonClicked();
    EXPECT_FALSE(browser.isVisible());
    EXPECT_TRUE(editor->mainContainer->isEnabled());
    EXPECT_TRUE(editor->header->isEnabled());
}

// A product with presets on disk: the header's arrows select and load rows of the browser's list.
struct PresetFilesFixture : ::testing::Test
{
    // The files have to be on disk before the processor is created, because it is what reads them.
    // Each temporary stream closes at the end of its statement, so the contents are written by
    // then.
    PresetFilesFixture()
    {
        const auto presets = folder.path() / "documents" / "KORVEL" / "KORVEL Velto" / "Presets";
        std::filesystem::create_directories(presets);
        for (const auto& [name, gain] : std::vector<std::pair<std::string, double>>{{"A", 0.25}, {"B", 0.5}, {"C", 0.75}})
            std::ofstream(presets / (name + ".fxt")) << "{\"Gain\": " << gain << "}";
        processor = std::make_unique<T::FixtureProcessor>(T::foldersBelow(folder.path().string()));
        editor = std::make_unique<PluginEditor>(*processor, nullptr);
    }

    // Gives -1 unless exactly one row is selected, so a leftover second selection also fails the
    // checks.
    int selectedRow() const
    {
        auto& list = *editor->presetBrowser->presetsList;
        return list.getNumSelectedRows() == 1 ? list.getSelectedRow() : -1;
    }
    std::string current() const
    {
        auto* preset = processor->getCore().getPresetManager()->currentPreset;
        return preset != nullptr ? preset->name : "(none)";
    }

    // Members are destroyed in reverse order: the editor before the processor it refers to, and
    // the folder last, once nothing uses its files.
    T::TemporaryFolder folder;
    std::unique_ptr<T::FixtureProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
};

TEST_F(PresetFilesFixture, TheArrowsSelectAndLoadRowsAndWrap)
{
    auto& list = *editor->presetBrowser->presetsList;
    const int rows = list.getModel()->getNumRows();
    // The list may hold more than the three files written here, so the test works from the row
    // count and the listed names.
    ASSERT_GE(rows, 3);
    const auto listed = processor->getCore().getPresetManager()->getFilteredPresets();
    ASSERT_EQ(static_cast<int>(listed.size()), rows);
    // Rows and filtered presets share one order, so a row number finds the name of the preset that
    // should be loaded.
    auto nameAt = [&](int row) { return listed[static_cast<std::size_t>(row)]->name; };

    // The browser shows the current preset selected; from none, the first row.
    list.deselectAllRows();
    editor->onNextPreset();
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(current(), nameAt(0));
    editor->onPreviousPreset(); // from the first row to the last
    EXPECT_EQ(selectedRow(), rows - 1);
    EXPECT_EQ(current(), nameAt(rows - 1));
    editor->onNextPreset(); // and round again
    EXPECT_EQ(selectedRow(), 0);
    editor->onNextPreset();
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(current(), nameAt(1));
    list.deselectAllRows();
    editor->onPreviousPreset(); // from none to the last
    EXPECT_EQ(selectedRow(), rows - 1);

    // An empty list: nothing selected, nothing loaded.
    editor->presetBrowser->setPresets({}); // as a search that finds nothing lists them
    ASSERT_EQ(list.getModel()->getNumRows(), 0);
    const auto before = current();
    editor->onNextPreset();
    editor->onPreviousPreset();
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(current(), before);
}

// A browser write that fails shows in red in the footer: here the favourites, whose folder is a file.
TEST(PluginEditorBrowser, AFailedWriteShowsInRedInTheFooter)
{
    T::TemporaryFolder folder;
    // A plain file takes the folder's name, so nothing can be created below it and saving the
    // favourites fails.
    std::ofstream(folder.path() / "userData") << "not a folder";
    T::FixtureProcessor processor(T::foldersBelow(folder.path().string()));
    PluginEditor editor(processor, nullptr);
    editor.presetBrowser->onPresetFav();
    auto& footer = *editor.footer;
    // No timer tick comes in between: the failure is shown directly from the browser's callback,
    // unlike a stored version notice.
    EXPECT_TRUE(footer.timedLabel.isVisible());
    EXPECT_EQ(footer.timedLabel.getText(), "Could not save the favorites");
    EXPECT_EQ(footer.timedLabel.findColour(juce::Label::textColourId), Footer::colourOf(Footer::red));
}

} // namespace
} // namespace Korvel::UI
