/*
 * Drives EditorQueues from both ends: reports of parameter changes, visualised values, MIDI and UI
 * actions go in, and application passes take them out again. The helpers applyAll and
 * applyVisualizations turn one pass into plain data, so that a test can compare order, content and
 * count at once. Parameter and MIDI passes also return whether reports were dropped since the last
 * pass, which the tests call a resync. The earlier tests pin down order, capacity and odd input;
 * the last two move the reports to a second thread, once through a real processor with allocations
 * counted and once racing the passes.
 */
#include "ui/editor/EditorQueues.h"

#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace Korvel::UI
{
namespace
{
using Values = EditorQueues::StringArrayValues;

// What one application pass saw, as text: "f <index> <value> [page]", "s <index> <text>", "a <index> <n>".
std::vector<std::string> applyAll(EditorQueues& queues, bool* resync = nullptr)
{
    std::vector<std::string> seen;
    const bool dropped = queues.applyParameterChanges(
        [&](const ParameterChangeData& c)
        {
            // A change without an index would show up as 999, which no expected text contains, so
            // the comparison fails readably instead of reading an empty optional.
            const auto index = std::to_string(c.index.value_or(999));
            // std::to_string prints six decimals, so 0.25f becomes "0.250000" in the expected
            // lists. An array change leaves just its element count in the text; its contents are
            // not compared.
            if (c.type == ParameterChangeData::floatChange)
                seen.push_back("f " + index + " " + std::to_string(c.value) + (c.isPageSelector ? " page" : ""));
            else if (c.type == ParameterChangeData::stringChange)
                seen.push_back("s " + index + " " + c.stringValue);
            else
                seen.push_back("a " + index + " " + std::to_string(c.arrayValue.size()));
        });
    // The flag is overwritten by every pass that gets a pointer, so a caller may reuse one
    // variable across passes.
    if (resync != nullptr) *resync = dropped;
    return seen;
}

TEST(EditorQueues, ChangesArriveInOrderUnmergedWithTheirKinds)
{
    EditorQueues queues(8, false);
    queues.updateParameter(3, 0.25f, false);
    queues.updateStringArrayParameter(5, Values{{1ul, "b"}, {std::nullopt, ""}});
    queues.updateParameter(3, 0.75f, false);
    queues.updateStringParameter(6, "text");
    queues.updateParameter(0, 2.0f, true);

    // Starts as the opposite of the expected result, so the check below also proves that the pass
    // wrote it.
    bool resync = true;
    EXPECT_EQ(applyAll(queues, &resync),
              (std::vector<std::string>{"f 3 0.250000", "a 5 2", "f 3 0.750000", "s 6 text", "f 0 2.000000 page"}));
    EXPECT_FALSE(resync);
    // The second pass finds nothing, as the first has consumed the five changes.
    EXPECT_TRUE(applyAll(queues).empty());
}

// What a hook queues while a pass applies (the message thread reporting its own change) waits for the next
// pass, and the pass holds no lock another reporter would wait on.
TEST(EditorQueues, WhatIsQueuedDuringAPassIsAppliedAtTheNext)
{
    EditorQueues queues(8, false);
    queues.updateParameter(1, 1.0f, false);
    std::vector<float> first;
    // The hook reports twice for the one change it sees. A pass that ran until the queue was empty
    // would feed itself here and not come to an end.
    queues.applyParameterChanges(
        [&](const ParameterChangeData& c)
        {
            first.push_back(c.value);
            queues.updateParameter(2, 5.0f, false);
            // The join waits inside the hook, so this test would hang if the pass held a lock that
            // updateParameter needs on the other thread.
            std::thread other([&] { queues.updateParameter(2, 6.0f, false); });
            other.join();
        });
    EXPECT_EQ(first, std::vector<float>{1.0f});
    EXPECT_EQ(applyAll(queues), (std::vector<std::string>{"f 2 5.000000", "f 2 6.000000"}));
}

TEST(EditorQueues, AFullQueueDropsAndAsksForAResync)
{
    EditorQueues queues(8, false);
    const auto capacity = EditorQueues::kParameterChangeCapacity;
    // Values run from 0 to capacity + 2, three more than fit.
    for (std::size_t i = 0; i < capacity + 3; ++i)
        queues.updateParameter(1, static_cast<float>(i), false);
    bool resync = false;
    const auto seen = applyAll(queues, &resync);
    ASSERT_EQ(seen.size(), capacity);
    // The newest reports are the ones refused: the last value seen is capacity - 1, while
    // capacity, capacity + 1 and capacity + 2 are lost.
    EXPECT_EQ(seen.back(), "f 1 " + std::to_string(static_cast<float>(capacity - 1)));
    EXPECT_TRUE(resync);
    // The resync is asked for once; afterwards the queue takes reports again.
    queues.updateParameter(1, 0.5f, false);
    EXPECT_EQ(applyAll(queues, &resync), std::vector<std::string>{"f 1 0.500000"});
    EXPECT_FALSE(resync);
}

// One hand-over of visualised values. `values` is the raw pointer into the queues' own storage,
// kept so that a test can look at that storage again after later reports; it must not be used once
// the queues are gone. `first` and `displayMax` are copied at the time of the call.
struct Handed
{
    unsigned long index;
    const float* values;
    unsigned long count;
    float first;
    float displayMax;
};

// Runs one visualisation pass and records the hand-overs in the order they come. Ended indices are
// appended to `ended` if it is given, so earlier entries stay. Both hooks dereference the index,
// which relies on the pass supplying one each time.
std::vector<Handed> applyVisualizations(EditorQueues& queues, std::vector<unsigned long>* ended = nullptr)
{
    std::vector<Handed> handed;
    queues.applyVisualizations(
        [&](Nullable<unsigned long> index, VisualizationSlots::Values& v)
        {
            handed.push_back({*index, v.values.data(), v.count, v.values[0], v.displayMax});
        },
        [&](Nullable<unsigned long> index)
        {
            if (ended != nullptr) ended->push_back(*index);
        });
    return handed;
}

// The processor's array is rewritten after the call: the editor keeps its own copy of the latest values,
// which the controls hold until the editor's next call for that parameter.
TEST(EditorQueues, VisualisedValuesAreCopiedAndTheLatestReportCounts)
{
    EditorQueues queues(4, false);
    std::array<float, 2> processorValues{0.1f, 0.2f};
    // Reported but replaced before a pass runs, so its display maximum of 1.0 must not turn up
    // below.
    queues.visualizableValueChanged(2, processorValues.data(), 2, -1.0f, 1.0f, 0.0f);
    processorValues = {0.3f, 0.4f};
    queues.visualizableValueChanged(2, processorValues.data(), 2, -1.0f, 3.0f, 0.0f);
    // Written after the last report: a queue that kept the pointer instead of copying would hand
    // over 9.0.
    processorValues = {9.0f, 9.0f};

    auto handed = applyVisualizations(queues);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].index, 2u);
    EXPECT_EQ(handed[0].count, 2u);
    EXPECT_EQ(handed[0].values[0], 0.3f);
    EXPECT_EQ(handed[0].values[1], 0.4f);
    EXPECT_EQ(handed[0].displayMax, 3.0f);
    // Kept across the next report and pass to show that the storage for parameter 2 neither moves
    // nor changes.
    const float* held = handed[0].values;

    // A report for another parameter leaves the array handed for parameter 2 as it was.
    queues.visualizableValueChanged(1, processorValues.data(), 1, 0.0f, 1.0f, 0.5f);
    handed = applyVisualizations(queues);
    // Parameter 2 is not handed over a second time, since nothing new was reported for it.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(held[0], 0.3f);
    EXPECT_EQ(held[1], 0.4f);
}

TEST(EditorQueues, VisualisationEndsAndOddReports)
{
    struct Case
    {
        const char* name;
        // The offset of one lets index 0 have an end too: -1 ends index 0, and -3 ends index 2, as
        // -1 - (-3) = 2.
        std::vector<int> reports; // >= 0: values for that index; -1 - i: the end of index i
        std::vector<unsigned long> changed;
        std::vector<unsigned long> ended;
    };
    // Whichever report comes last for an index wins, so values and an end for the same index never
    // both reach the hooks. In the third row the repeated 3 keeps its first place, giving 3, 1.
    // With four slots, index 4 is the first one out of range.
    const std::vector<Case> cases{
        {"values then end", {2, -3}, {}, {2}},
        {"end then values", {-3, 2}, {2}, {}},
        {"two parameters in order of first report", {3, 1, 3}, {3, 1}, {}},
        {"an index without a slot", {4, 400}, {}, {}},
    };
    for (const auto& c : cases)
    {
        EditorQueues queues(4, false);
        float value = 1.0f;
        for (int r : c.reports)
        {
            if (r >= 0)
                queues.visualizableValueChanged(static_cast<unsigned long>(r), &value, 1, 0, 1, 0);
            else
                queues.visualizationEnded(static_cast<unsigned long>(-1 - r));
        }
        // An end without an index must be ignored; it is sent in every case, and no expected list
        // has room for it.
        queues.visualizationEnded(std::nullopt);
        std::vector<unsigned long> ended;
        std::vector<unsigned long> changed;
        for (const auto& h : applyVisualizations(queues, &ended))
            changed.push_back(h.index);
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_EQ(ended, c.ended) << c.name;
        EXPECT_TRUE(applyVisualizations(queues, &ended).empty()) << c.name;
    }

    // More channels than a slot holds: the first ones are shown.
    EditorQueues queues(1, false);
    // Four channels over the limit; the count handed on is cut to the limit rather than the whole
    // report being refused.
    std::array<float, VisualizationSlots::kMaxChannels + 4> many{};
    many.fill(0.5f);
    queues.visualizableValueChanged(0, many.data(), many.size(), 0, 1, 0);
    const auto handed = applyVisualizations(queues);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].count, VisualizationSlots::kMaxChannels);
}

TEST(EditorQueues, MidiIsQueuedOnlyForAKeyboardAndAFullQueueAsksForAResync)
{
    auto report = [](EditorQueues& q)
    {
        q.noteOnMIDI(60);
        q.noteOffMIDI(61);
        q.pitchWheelMIDI(0.25f);
        q.modWheelMIDI(0.5f);
    };
    // Writes each event as "type note value", and hands back the dropped flag in the same way as
    // applyAll.
    auto drain = [](EditorQueues& q, bool* resync = nullptr)
    {
        std::vector<std::string> seen;
        const bool dropped = q.applyMidiEvents(
            [&](const EditorMidiEvent& e)
            { seen.push_back(std::to_string(e.type) + " " + std::to_string(e.note) + " " + std::to_string(e.value)); });
        if (resync != nullptr) *resync = dropped;
        return seen;
    };

    // The second constructor argument decides whether MIDI is queued at all; with false, the four
    // reports leave no trace.
    EditorQueues without(4, false);
    report(without);
    EXPECT_TRUE(drain(without).empty());

    EditorQueues with(4, true);
    report(with);
    // The types are 0 for note on, 1 for note off, 2 for the pitch wheel and 3 for the modulation
    // wheel. A field that an event doesn't use is expected to be zero.
    EXPECT_EQ(drain(with), (std::vector<std::string>{"0 60 0.000000", "1 61 0.000000", "2 0 0.250000",
                                                      "3 0 0.500000"}));
    // The drain above emptied the queue, so exactly one of these events finds no room.
    for (std::size_t i = 0; i < EditorQueues::kMidiEventCapacity + 1; ++i)
        with.noteOnMIDI(1);
    bool resync = false;
    EXPECT_EQ(drain(with, &resync).size(), EditorQueues::kMidiEventCapacity);
    EXPECT_TRUE(resync);
}

TEST(EditorQueues, ActionsRunInOrderAndOnesQueuedByAnActionRunNextTime)
{
    std::vector<std::string> notices;
    // The handler takes both versions by value and runs inside runUiActions, not inside the call
    // that reports the new version.
    EditorQueues withHandler(1, false, [&](juce::String current, juce::String latest)
                             { notices.push_back((current + " " + latest).toStdString()); });
    withHandler.onNewVersionAvailable("1.0", "2.0");
    EXPECT_TRUE(notices.empty()); // only queued
    withHandler.runUiActions();
    EXPECT_EQ(notices, std::vector<std::string>{"1.0 2.0"});

    EditorQueues queues(1, false);
    std::vector<int> ran;
    queues.addUiAction([&] { ran.push_back(1); });
    queues.addUiAction(
        [&]
        {
            ran.push_back(2);
            // Added while the actions are being run. It must neither disturb the current run nor
            // join it, so 3 appears after the second run.
            queues.addUiAction([&] { ran.push_back(3); });
        });
    queues.runUiActions();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    queues.runUiActions();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// The audio thread's reports through the processor, the first ones and those into a full queue included:
// host automation, the block's MIDI echo and visualised values allocate nothing.
TEST(EditorQueues, AudioThreadReportsThroughTheProcessorAllocateNothing)
{
    Korvel::Test::TemporaryFolder folder;
    Korvel::Test::FixtureProcessor processor(Korvel::Test::foldersBelow(folder.path().string()), Korvel::Test::fixtureProperties(true));
    processor.prepareToPlay(48000.0, 64);
    EditorQueues queues(Korvel::Test::FixtureParameterCount, true);
    // From here the processor reports to `queues`, which is destroyed before the processor because
    // it is declared later. The detachEditor call further down therefore has to come before the
    // end of the test.
    processor.attachEditor(&queues);

    auto& gain = *processor.getParameterTrees().audioParameters.at(Korvel::Test::Gain).audioParameter;
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 1);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 2);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 3);
    std::array<float, 2> shown{0.25f, 0.5f};

    // Each block's MIDI, made beforehand: copying a buffer allocates.
    std::vector<juce::MidiBuffer> blockMidi(EditorQueues::kMidiEventCapacity / 2, midi);

    // Starts at one, so the check fails unless the thread gets as far as storing its count.
    std::size_t allocations = 1;
    std::thread audio(
        [&]
        {
            // Created inside the thread, after its start-up, so that what std::thread itself
            // allocates is not counted.
            Korvel::Test::AllocationGuard guard;
            // Eight blocks more than the parameter queue holds, so the path for a full queue runs
            // under the guard as well.
            for (std::size_t block = 0; block < EditorQueues::kParameterChangeCapacity + 8; ++block)
            {
                // The gain cycles through 0, 0.25 and so on up to 1.5, so no two successive blocks
                // set the same value and each one is a real change.
                gain.setValueNotifyingHost(gain.convertTo0to1(static_cast<float>(block % 7) * 0.25f));
                // Half the queue's capacity in blocks, with four events each, comes to about twice
                // what the MIDI queue holds.
                if (block < blockMidi.size()) processor.processBlock(buffer, blockMidi[block]);
                processor.visualizableValueChanged(Korvel::Test::Gain, shown.data(), 2, 0.0f, 2.0f, 1.0f);
                processor.visualisationEnded(Korvel::Test::Mode);
            }
            allocations = guard.count();
        });
    audio.join();
    EXPECT_EQ(allocations, 0u);
    processor.detachEditor();

    bool resync = false;
    EXPECT_EQ(applyAll(queues, &resync).size(), EditorQueues::kParameterChangeCapacity);
    EXPECT_TRUE(resync);
    // Every block reported Gain again, yet one hand-over remains; Mode had ends reported, not
    // values.
    EXPECT_EQ(applyVisualizations(queues).size(), 1u);
    std::size_t midiEvents = 0;
    EXPECT_TRUE(queues.applyMidiEvents([&](const EditorMidiEvent&) { ++midiEvents; }));
    EXPECT_EQ(midiEvents, EditorQueues::kMidiEventCapacity);
}

// A reporting thread against the message thread's passes: every pass sees each parameter's values in the
// order they were reported, and what was dropped is announced.
TEST(EditorQueues, ConcurrentReportsStayOrderedPerParameter)
{
    EditorQueues queues(4, false);
    constexpr int kReports = 200000;
    std::atomic<bool> done{false};
    std::thread reporter(
        [&]
        {
            for (int i = 0; i < kReports; ++i)
            {
                // Parameter i % 4 gets the value i, so each parameter sees a strictly rising
                // series: parameter 1 gets 1, 5, 9 and so on. Values below 200000 are exact in a
                // float, so neighbours never compare equal through rounding.
                queues.updateParameter(static_cast<unsigned long>(i % 4), static_cast<float>(i), false);
                std::array<float, 1> v{static_cast<float>(i)};
                queues.visualizableValueChanged(static_cast<unsigned long>(i % 4), v.data(), 1, 0, 1, 0);
            }
            done.store(true);
        });
    std::map<unsigned long, float> last;
    std::size_t seen = 0;
    bool anyResync = false;
    bool ordered = true;
    auto pass = [&]
    {
        // The call stands to the left of || on purpose: the other way round, short-circuiting
        // would skip the pass as soon as one resync had been seen.
        anyResync = queues.applyParameterChanges(
                        [&](const ParameterChangeData& c)
                        {
                            auto found = last.find(*c.index);
                            // Gaps are allowed, as reports may be dropped; an equal or smaller
                            // value means a repeat or a swap.
                            if (found != last.end() && !(c.value > found->second)) ordered = false;
                            last[*c.index] = c.value;
                            ++seen;
                        }) ||
                    anyResync;
        queues.applyVisualizations([](Nullable<unsigned long>, VisualizationSlots::Values& v)
                                   { EXPECT_EQ(v.count, 1u); },
                                   [](Nullable<unsigned long>) {});
    };
    while (!done.load())
        pass();
    reporter.join();
    // Picks up what was reported between the last pass of the loop and the end of the thread.
    pass();
    EXPECT_TRUE(ordered);
    // Either every report arrived or some pass announced a loss; a silent loss fails.
    EXPECT_TRUE(seen == static_cast<std::size_t>(kReports) || anyResync);
}
} // namespace
} // namespace Korvel::UI
