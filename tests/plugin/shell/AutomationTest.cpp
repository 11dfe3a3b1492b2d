#include "plugin/support/ProcessorFixture.h"

#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ParameterRelationship.h"
#include "plugin/model/TemporaryFolder.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Korvel;
using namespace Korvel::Test;

// Host automation reaches the processor on the audio thread (VST3 before processBlock, LV2 in run). The
// test's own thread is JUCE's message thread; the automation runs on another, as a host's would.
namespace
{
template <typename Body>
void onAudioThread(Body&& body)
{
    std::thread audio(std::forward<Body>(body));
    audio.join();
}

class AutomationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<FixtureProcessor>(foldersBelow(folder.path().string()));
        processor->prepareToPlay(48000.0, 512);
    }

    juce::RangedAudioParameter& host(FixtureParameter index)
    {
        return *processor->getParameterTrees().audioParameters.at(index).audioParameter;
    }
    DSP::Parameter& model(FixtureParameter index) { return *processor->getCore().getParameterAt(index); }
    DSP::HistoryManager& history() { return *processor->getCore().getHistoryManager(); }

    static void set(juce::RangedAudioParameter& p, float value) { p.setValueNotifyingHost(p.convertTo0to1(value)); }
    static float plain(juce::RangedAudioParameter& p) { return p.convertFrom0to1(p.getValue()); }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    std::unique_ptr<FixtureProcessor> processor;
};
} // namespace

// Automation moves the model without making, merging into or cutting off anyone's undo steps: the user's
// last step stays the user's, and a step undone stays there to be redone.
TEST_F(AutomationTest, UndoAndRedoAroundAutomationKeepTheUsersSteps)
{
    history().beginNewStep(); // a gesture on the message thread
    set(host(Gain), 1.5f);
    ASSERT_EQ(history().getStepCount(), 1);

    onAudioThread(
        [&]
        {
            set(host(Mode), 2.0f);
            set(host(Enabled), 0.0f);
        });
    EXPECT_EQ(model(Mode).getRawValue(), 2.0f);
    EXPECT_EQ(model(Enabled).getRawValue(), 0.0f);
    EXPECT_EQ(history().getStepCount(), 1);

    processor->undo(); // the user's gesture alone
    EXPECT_FLOAT_EQ(model(Gain).getRawValue(), 1.0f);
    EXPECT_EQ(model(Mode).getRawValue(), 2.0f);
    ASSERT_TRUE(history().canRedo());

    onAudioThread([&] { set(host(Mode), 1.0f); });
    EXPECT_TRUE(history().canRedo());
    processor->redo();
    EXPECT_FLOAT_EQ(model(Gain).getRawValue(), 1.5f);
    EXPECT_EQ(model(Mode).getRawValue(), 1.0f);
    EXPECT_EQ(history().getStepCount(), 1);
}

// A relationship acts at once on the model (and the editor hears it), while the related parameter's host
// value is sent from the message thread, as one change and without an undo step.
TEST_F(AutomationTest, ARelatedParametersHostValueFollowsFromTheMessageThread)
{
    auto link = std::make_unique<DSP::ParameterRelationship>();
    link->type = DSP::ParameterRelationship::Linked;
    link->parameters = {Gain, Internal};
    processor->getCore().getParameterList()->relationships.push_back(std::move(link));
    RecordingEditor editor;
    processor->attachEditor(&editor);
    struct Ear : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float) override { ++changes; }
        void parameterGestureChanged(int, bool) override {}
        std::atomic<int> changes{0};
    } internalEar;
    host(Internal).addListener(&internalEar);

    onAudioThread([&] { set(host(Gain), 0.5f); });
    EXPECT_FLOAT_EQ(model(Internal).getRawValue(), 0.5f);
    EXPECT_FLOAT_EQ(plain(host(Internal)), 0.25f); // not from the audio thread
    EXPECT_EQ(internalEar.changes.load(), 0);
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"parameter 3 0.500000", "parameter 0 0.500000"}));

    processor->applyDeferredChanges();
    EXPECT_FLOAT_EQ(plain(host(Internal)), 0.5f);
    EXPECT_EQ(internalEar.changes.load(), 1);
    EXPECT_EQ(editor.calls.size(), 2u); // the host's echo is no new change
    EXPECT_FALSE(history().canUndo());
    processor->applyDeferredChanges();
    EXPECT_EQ(internalEar.changes.load(), 1);

    host(Internal).removeListener(&internalEar);
    processor->detachEditor();
}

// detachEditor still guarantees that no editor call runs once it returns, while automation keeps calling
// from the audio thread, which itself never waits for the editor's lock or any other.
TEST_F(AutomationTest, NoEditorCallOnceDetachReturnsWhileAutomationRuns)
{
    struct SlowEditor : RecordingEditor
    {
        void updateParameter(Nullable<unsigned long>, float, bool) override
        {
            entered.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (detached.load()) late.fetch_add(1);
        }
        std::atomic<int> entered{0};
        std::atomic<bool> detached{false};
        std::atomic<int> late{0};
    };
    std::atomic<bool> running{true};
    std::thread audio(
        [&]
        {
            float v = 0.0f;
            while (running.load())
            {
                set(host(Gain), v);
                v = v > 1.9f ? 0.0f : v + 0.01f;
            }
        });
    int late = 0;
    int rounds = 0;
    for (int round = 0; round < 100; ++round)
    {
        auto editor = std::make_unique<SlowEditor>();
        processor->attachEditor(editor.get());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (editor->entered.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        processor->detachEditor();
        editor->detached = true;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        late += editor->late.load();
        rounds += editor->entered.load() > 0 ? 1 : 0;
    }
    running = false;
    audio.join();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(rounds, 100);
}
