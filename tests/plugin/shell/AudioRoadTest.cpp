/*
 * Drives a FixtureProcessor through processBlock as a host would, and checks what it does around
 * its core with transport, MIDI, latency, floating-point mode and editor callbacks. A test makes a
 * prepared processor, feeds it blocks and then reads what the fixture's core, a fake play head or
 * a recording editor noted. Sound is checked by exact comparison, between different block sizes
 * and against the same core run by HeadlessHost. Two tests add a second thread, for the keyboard
 * or for the audio. Play heads, listeners and editors are locals that the processor only points
 * to, so they are taken off before they go.
 */
#include "plugin/support/ProcessorFixture.h"

#include "HangCheck.h"

#include "dsp/framework/HeadlessHost.h"
#include "dsp/framework/MusicalContext.h"
#include "dsp/framework/ScopedFlushToZero.h"
#include "dsp/modulation/MidiHandler.h"
#include "plugin/model/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Korvel;
using namespace Korvel::Test;
using PositionInfo = juce::AudioPlayHead::PositionInfo;

namespace
{
constexpr double kRate = 48000.0;

class AudioRoadTest : public ::testing::Test
{
protected:
    // The processor comes back already prepared. maximumBlock matters to the tests on splitting: a
    // longer block than this is run in parts.
    std::unique_ptr<FixtureProcessor> make(int maximumBlock = 512,
                                           PluginProperties properties = fixtureProperties())
    {
        auto p = std::make_unique<FixtureProcessor>(foldersBelow(folder.path().string()), properties);
        p->prepareToPlay(kRate, maximumBlock);
        return p;
    }

    // The processors are locals of the test bodies and so are gone before these members. The
    // members then go in reverse order, the folder first and JUCE last.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
};

// An impulse, a little noise and a step: something every sample of which the fixture's history carries on.
juce::AudioBuffer<float> testSignal(int channels, int samples)
{
    // The seed is fixed, so the same arguments give the same signal on each run. Each sample is
    // written below, which is why the buffer needs no clearing.
    juce::AudioBuffer<float> buffer(channels, samples);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, (i == 0 ? 1.0f : 0.0f) + noise(random) + (i > samples / 2 ? 0.1f : 0.0f));
    return buffer;
}

// Runs `signal` through the processor in host blocks of `blockSize`, moving the gain at sample 8192 so
// that a ramp is in flight across block borders.
juce::AudioBuffer<float> runInBlocks(FixtureProcessor& p, const juce::AudioBuffer<float>& signal,
                                     int blockSize)
{
    // A copy of the samples, processed in place, so the caller's signal stays as it was and can be
    // compared afterwards.
    juce::AudioBuffer<float> output(signal);
    juce::MidiBuffer midi;
    auto* gain = p.getParameterTrees().audioParameters.at(Gain).audioParameter;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // Met only if blockSize divides 8192 and the signal is longer than that: the second block
        // at 8192, the third at 4096. The host side takes values from 0 to 1, hence the
        // conversion.
        if (start == 8192) gain->setValueNotifyingHost(gain->convertTo0to1(0.3f));
        const int n = std::min(blockSize, output.getNumSamples() - start);
        // Refers to the memory of output and copies nothing, so what processBlock writes lands
        // there directly. The last block may be shorter than the others.
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        p.processBlock(block, midi);
    }
    return output;
}

// Samples must be equal to the bit pattern's value, with no tolerance. A failed ASSERT leaves only
// this helper, at the first difference; the calling test goes on.
void expectSameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ(a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ(a.getSample(c, i), b.getSample(c, i)) << "channel " << c << " sample " << i;
}

// An argument left out stays unset in the result, as from a host that does not report it. The
// playing flag has no such state and is given each time.
PositionInfo position(std::optional<double> bpm, std::optional<std::pair<int, int>> signature = {},
                      bool playing = false)
{
    PositionInfo info;
    if (bpm) info.setBpm(*bpm);
    if (signature)
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{signature->first, signature->second});
    info.setIsPlaying(playing);
    return info;
}

void processOne(FixtureProcessor& p, int samples = 64)
{
    juce::AudioBuffer<float> buffer(2, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
}
} // namespace

TEST_F(AudioRoadTest, TransportFollowsThePlayHeadAndKeepsWhatItOmits)
{
    auto p = make();
    // No play head is set yet, so these are the values the processor starts with.
    processOne(*p);
    EXPECT_EQ(p->getMusicalContext().bpm, 120.0);
    EXPECT_EQ(p->getMusicalContext().timeSigNumerator, 4.0);
    EXPECT_EQ(p->getMusicalContext().timeSigDenominator, 4);
    EXPECT_FALSE(p->getTransportState().isPlaying);
    EXPECT_EQ(p->core().lastBpm, 120.0);

    FakePlayHead head;
    p->setPlayHead(&head);
    struct Step
    {
        const char* name;
        std::optional<PositionInfo> reported;
        double bpm;
        double numerator;
        long denominator;
        bool playing;
    };
    PositionInfo full = position(90.0, std::make_pair(7, 8), true);
    full.setPpqPosition(12.5);
    full.setTimeInSamples(48000);
    full.setIsLooping(true);
    full.setLoopPoints(juce::AudioPlayHead::LoopPoints{4.0, 8.0});
    // The rows build on each other and their order matters. A value a report omits keeps what an
    // earlier row gave: "tempo only" still expects 7/8 from "everything". The playing and looping
    // flags are part of each report, so they fall back to false when a row does not set them.
    const Step steps[] = {
        {"no position", std::nullopt, 120.0, 4.0, 4, false},
        {"everything", full, 90.0, 7.0, 8, true},
        {"nothing but the flags", PositionInfo(), 90.0, 7.0, 8, false},
        {"tempo only", position(140.0), 140.0, 7.0, 8, false},
        {"signature and play", position(std::nullopt, std::make_pair(3, 4), true), 140.0, 3.0, 4, true},
    };
    for (const auto& s : steps)
    {
        // A std::nullopt row becomes an empty juce::Optional: a play head that is there but knows
        // no position.
        head.position =
            s.reported ? juce::Optional<PositionInfo>(*s.reported) : juce::Optional<PositionInfo>();
        processOne(*p);
        EXPECT_EQ(p->getMusicalContext().bpm, s.bpm) << s.name;
        EXPECT_EQ(p->getMusicalContext().timeSigNumerator, s.numerator) << s.name;
        EXPECT_EQ(p->getMusicalContext().timeSigDenominator, s.denominator) << s.name;
        EXPECT_EQ(p->getTransportState().isPlaying, s.playing) << s.name;
        EXPECT_EQ(p->core().lastBpm, s.bpm) << s.name;
        // Values given once stay: position, time and loop points were only in the second report.
        if (std::string(s.name) != "no position")
        {
            EXPECT_EQ(p->getMusicalContext().ppqPosition, 12.5) << s.name;
            EXPECT_EQ(p->getTransportState().timeInSamples, 48000.0) << s.name;
            EXPECT_EQ(p->getTransportState().loopStart, 4.0) << s.name;
            EXPECT_EQ(p->getTransportState().loopEnd, 8.0) << s.name;
            EXPECT_EQ(p->getTransportState().isLooping, std::string(s.name) == "everything") << s.name;
        }
    }
    // head is destroyed before p, being declared after it, so the processor must let go of it
    // first.
    p->setPlayHead(nullptr);
}

TEST_F(AudioRoadTest, MidiIsEchoedForDisplayByTheTable)
{
    struct Case
    {
        const char* name;
        std::vector<juce::uint8> bytes;
        std::vector<std::string> echoed;
    };
    // The pitch wheel sends 14 bits, the low seven first: 0x00, 0x40 is 0x40 * 128 = 8192, shown
    // as 8192 / 16383, a little over one half. The table expects notes and the mod wheel from
    // other channels too, but the pitch wheel from channel 1 only.
    const Case cases[] = {
        {"note on, channel 1", {0x90, 60, 100}, {"on 60"}},
        {"note on, channel 16", {0x9F, 61, 1}, {"on 61"}},
        {"note on at velocity 0 stays a note on", {0x90, 62, 0}, {"on 62"}},
        {"note off, channel 5", {0x84, 63, 64}, {"off 63"}},
        {"mod wheel, channel 1", {0xB0, 1, 127}, {"mod " + std::to_string(1.0f)}},
        {"mod wheel, channel 16", {0xBF, 1, 0}, {"mod " + std::to_string(0.0f)}},
        {"volume is not shown", {0xB0, 7, 100}, {}},
        {"pitch wheel centre, channel 1", {0xE0, 0x00, 0x40}, {"bend " + std::to_string(8192.0f / 16383.0f)}},
        {"pitch wheel top", {0xE0, 0x7F, 0x7F}, {"bend " + std::to_string(1.0f)}},
        {"pitch wheel, channel 2", {0xE1, 0x00, 0x40}, {}},
        {"program change", {0xC0, 5}, {}},
        {"aftertouch", {0xD0, 50}, {}},
    };
    auto p = make();
    for (const auto& c : cases)
    {
        // A new editor for each row starts with an empty list of calls, while the processor is
        // kept throughout.
        RecordingEditor editor;
        p->attachEditor(&editor);
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent(c.bytes.data(), static_cast<int>(c.bytes.size()), 10);
        p->processBlock(buffer, midi);
        // Before the editor goes out of scope at the end of this round.
        p->detachEditor();
        EXPECT_EQ(editor.calls, c.echoed) << c.name;
    }
}

TEST_F(AudioRoadTest, KeyboardMidiArrivesAtTheStartOfTheNextBlock)
{
    auto p = make();
    RecordingEditor editor;
    p->attachEditor(&editor);
    // Added between blocks, with no sample position of their own.
    p->addMidiMessages(juce::MidiMessage::noteOn(1, 64, static_cast<juce::uint8>(100)));
    p->addMidiMessages(juce::MidiMessage::controllerEvent(1, 1, 64));

    juce::AudioBuffer<float> buffer(2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    // The host's buffer goes in empty; the waiting messages are put into it, so they can be read
    // back from it afterwards.
    p->processBlock(buffer, midi);
    std::vector<int> positions;
    for (const auto event : midi)
        positions.push_back(event.samplePosition);
    EXPECT_EQ(positions, (std::vector<int>{0, 0}));
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"on 64", "mod " + std::to_string(64.0f / 127.0f)}));

    // Handed over once.
    juce::MidiBuffer next;
    // A fresh buffer, so that anything in it could only have been delivered a second time.
    p->processBlock(buffer, next);
    EXPECT_TRUE(next.isEmpty());
    p->detachEditor();
}

// The keyboard adds notes while blocks run: a block that finds the list busy leaves them for a later one,
// and every note arrives exactly once, in order.
TEST_F(AudioRoadTest, KeyboardMidiAddedDuringProcessingArrivesOnceEach)
{
    auto p = make(64);
    constexpr int kNotes = 3000;
    std::atomic<bool> added{false};
    std::thread keyboard(
        [&]
        {
            // Note number and velocity together carry i. Note 300 goes out as number 44 with
            // velocity 3 and is read back as 44 + 128 * 2. The last one, 2999, needs velocity 24,
            // well within the MIDI range, and velocity is never 0, which would mean a note off.
            for (int i = 0; i < kNotes; ++i)
                p->addMidiMessages(juce::MidiMessage::noteOn(1, i % 128, static_cast<juce::uint8>(1 + i / 128)));
            added.store(true);
        });
    std::vector<int> received;
    received.reserve(kNotes);
    juce::AudioBuffer<float> buffer(2, 64);
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    auto drain = [&]
    {
        buffer.clear();
        juce::MidiBuffer midi;
        p->processBlock(buffer, midi);
        for (const auto event : midi)
        {
            const auto message = event.getMessage();
            received.push_back(message.getNoteNumber() + 128 * (message.getVelocity() - 1));
        }
    };
    // Keeps processing while the keyboard thread adds, which is what makes the two compete for the
    // list. The deadline ends only this loop; the join below still waits for the thread.
    while (!added.load() && std::chrono::steady_clock::now() < deadline)
        drain();
    keyboard.join();
    // Nothing holds the list now: the next block takes whatever is left.
    drain();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kNotes));
    // Equality with the index rules out lost, doubled and swapped notes in one go.
    for (int i = 0; i < kNotes; ++i)
        ASSERT_EQ(received[static_cast<std::size_t>(i)], i) << "note " << i;
}

// Subnormals are flushed to zero while the processor runs, whatever mode the host's thread is in, and the
// host's mode is back when it returns.
TEST_F(AudioRoadTest, ProcessingFlushesSubnormalsAndRestoresTheHostsMode)
{
    auto p = make(64);
    for (bool hostFlushes : {false, true})
    {
        DSP::ScopedFlushToZero::setOn(hostFlushes);
        // Reset in each round, or the first round's true would let the second one pass unseen.
        p->core().flushedToZero = false;
        processOne(*p);
        EXPECT_TRUE(p->core().flushedToZero);
        EXPECT_EQ(DSP::ScopedFlushToZero::isOn(), hostFlushes);
    }
    // The mode belongs to the thread and would outlast this test, so it is left off.
    DSP::ScopedFlushToZero::setOn(false);
}

TEST_F(AudioRoadTest, LatencyIsReportedWhenItChanges)
{
    auto p = make();
    struct Counter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // JUCE makes this call for other kinds of change as well, so only those flagged as
            // latency are counted.
            if (details.latencyChanged) ++latencyChanges;
        }
        int latencyChanges = 0;
    } counter;
    p->addListener(&counter);

    processOne(*p);
    EXPECT_EQ(counter.latencyChanges, 0);
    // The core's new latency is picked up by the next block. The second block finds the same 128
    // and must not report it again, so the count stays at 1.
    p->core().latency = 128;
    processOne(*p);
    processOne(*p);
    EXPECT_EQ(p->getLatencySamples(), 128);
    EXPECT_EQ(counter.latencyChanges, 1);
    // counter is destroyed before p, so it must not stay registered.
    p->removeListener(&counter);
}

TEST_F(AudioRoadTest, AnEmptyBlockCopiesTheTransportButRunsNoCore)
{
    auto p = make();
    FakePlayHead head;
    head.position = position(100.0);
    p->setPlayHead(&head);
    // With no samples there is nothing for the core to do, yet the tempo must still arrive.
    processOne(*p, 0);
    EXPECT_EQ(p->core().processCalls, 0u);
    EXPECT_EQ(p->getMusicalContext().bpm, 100.0);
    p->setPlayHead(nullptr);
}

TEST_F(AudioRoadTest, ThePlayHeadIsAskedOncePerCallAndOnlyWhenABlockReadsTheTransport)
{
    struct Case
    {
        const char* name;
        bool reads;
        int samples; // the processor is prepared for 64: 200 samples run as four sub-blocks
        int asked;
        double bpm; // what the processor holds afterwards
    };
    // 200 samples run as 64 + 64 + 64 + 8, and the play head is still asked once for the whole
    // call. Where nothing reads the transport, the processor keeps its starting tempo of 120. The
    // empty call asks although its core does not read, as it copies the transport itself.
    const Case cases[] = {
        {"read", true, 64, 1, 100.0},
        {"read in four sub-blocks", true, 200, 1, 100.0},
        {"not read", false, 64, 0, 120.0},
        {"not read in four sub-blocks", false, 200, 0, 120.0},
        {"empty call", false, 0, 1, 100.0},
    };
    for (const auto& c : cases)
    {
        // A new processor and play head for each row, so that the count starts at 0 and the tempo
        // at 120.
        auto p = make(64);
        FakePlayHead head;
        head.position = position(100.0);
        p->setPlayHead(&head);
        p->core().readsTransport = c.reads;
        processOne(*p, c.samples);
        EXPECT_EQ(head.asked, c.asked) << c.name;
        EXPECT_EQ(p->getMusicalContext().bpm, c.bpm) << c.name;
        // The next call asks again: a host's tempo is that call's.
        head.position = position(90.0);
        processOne(*p, c.samples);
        EXPECT_EQ(head.asked, 2 * c.asked) << c.name;
        // Rows that never ask still hold 120, as checked above, so the new tempo is expected only
        // of the others.
        if (c.asked > 0) EXPECT_EQ(p->getMusicalContext().bpm, 90.0) << c.name;
        p->setPlayHead(nullptr);
    }
}

TEST_F(AudioRoadTest, LongBlocksRunInSubBlocksOfTheCoresLimit)
{
    struct Case
    {
        int samples;
        std::vector<unsigned long> lengths;
        std::vector<int> starts;
    };
    // Blocks are cut at 4096 and the last part takes the rest: 10000 = 4096 + 4096 + 1808,
    // starting at 0, 4096 and 8192.
    const Case cases[] = {
        {4096, {4096}, {0}},
        {8192, {4096, 4096}, {0, 4096}},
        {10000, {4096, 4096, 1808}, {0, 4096, 8192}},
        {1, {1}, {0}},
    };
    for (const auto& c : cases)
    {
        // Prepared for the full length, so that the cuts come from the core's own limit and not
        // from the prepared block size.
        auto p = make(c.samples);
        juce::AudioBuffer<float> buffer(2, c.samples);
        buffer.clear();
        juce::MidiBuffer midi;
        p->processBlock(buffer, midi);
        auto& core = p->core();
        // An ASSERT, because the loop below indexes the core's records by the expected count.
        ASSERT_EQ(core.processCalls, c.lengths.size()) << c.samples;
        for (std::size_t k = 0; k < c.lengths.size(); ++k)
        {
            EXPECT_EQ(core.lengths[k], c.lengths[k]) << c.samples << " sub-block " << k;
            // Compares addresses, not samples: each sub-block has to read directly from the host's
            // buffer at its offset.
            EXPECT_EQ(core.inputStarts[k], buffer.getReadPointer(0, c.starts[k]))
                << c.samples << " sub-block " << k;
        }
    }
}

TEST_F(AudioRoadTest, OneLongBlockSoundsLikeTheSameAudioInShortBlocks)
{
    // 24576 samples: three blocks of 8192 or six of 4096. In both runs the gain moves at sample
    // 8192, so the results can be equal only if state and ramps carry on across the cut inside a
    // long block.
    const auto signal = testSignal(2, 3 * 8192);
    auto whole = make(8192);
    auto halves = make(4096);
    const auto a = runInBlocks(*whole, signal, 8192);
    const auto b = runInBlocks(*halves, signal, 4096);
    expectSameSamples(a, b);
    // Nothing past the first 4096 samples of a block is left as the host supplied it.
    EXPECT_NE(a.getSample(0, 5000), signal.getSample(0, 5000));
}

TEST_F(AudioRoadTest, ImpulseResponseEqualsTheHeadlessHosts)
{
    // At 512 the signal has 1536 samples and never reaches the gain change; at 8192 it is 24576
    // long, so the change and the sub-blocks are covered too.
    for (int blockSize : {512, 8192})
    {
        juce::AudioBuffer<float> impulse(2, 3 * blockSize);
        impulse.clear();
        impulse.setSample(0, 0, 1.0f);
        // The opposite sign on the right makes the two channels differ, so that swapped channels
        // would not go unnoticed.
        impulse.setSample(1, 0, -1.0f);

        auto p = make(blockSize);
        const auto hosted = runInBlocks(*p, impulse, blockSize);

        // The same core and settings without a plug-in host.
        FixtureCore core;
        DSP::HeadlessHost headless(core, 2);
        headless.prepare(static_cast<float>(kRate));
        juce::AudioBuffer<float> direct(impulse);
        for (int start = 0; start < direct.getNumSamples(); start += blockSize)
        {
            // The same moment and the same gain as in runInBlocks, but given here as the plain
            // value, without conversion to 0..1.
            if (start == 8192) headless.setParameter(Gain, 0.3f);
            // Points into direct, so the headless host also works in place.
            float* channels[] = {direct.getWritePointer(0, start), direct.getWritePointer(1, start)};
            headless.process(channels, static_cast<unsigned long>(blockSize));
        }
        expectSameSamples(hosted, direct);
        // Two silent outputs would be equal as well. This shows that the impulse rings on past its
        // own sample.
        EXPECT_NE(hosted.getSample(0, 3), 0.0f) << blockSize;
    }
}

TEST_F(AudioRoadTest, TheMidiHandlerHearsEachSubBlocksEvents)
{
    auto p = make(8192, fixtureProperties(true));
    auto* handler = p->getCore().getMidiHandler();
    // An ASSERT, as the handler is used further down.
    ASSERT_NE(handler, nullptr);

    juce::AudioBuffer<float> buffer(2, 8192);
    buffer.clear();
    juce::MidiBuffer midi;
    // Sustain on in the second sub-block.
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 6000);
    // Sample 6000 lies at 6000 - 4096 = 1904 in the second sub-block, so the pedal is heard only
    // if the events of later sub-blocks are passed on too.
    p->processBlock(buffer, midi);
    EXPECT_TRUE(handler->isSustainOn);
    EXPECT_EQ(p->core().processCalls, 2u);
}

TEST_F(AudioRoadTest, NoEditorCallbackOnceDetachReturns)
{
    auto p = make(256);
    std::atomic<bool> running{true};
    // Stands in for the host's audio thread: it runs blocks without a pause, each with a note on,
    // so an attached editor is soon called.
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
            while (running.load())
            {
                buffer.clear();
                p->processBlock(buffer, midi);
            }
        });

    // An editor whose display call takes a while and notices when it ends after the detach returned.
    struct Editor : RecordingEditor
    {
        // Counts itself in before the sleep, so the test can detach while the call is still
        // running. It looks at detached only after the sleep: had detachEditor returned without
        // waiting, the flag would be set by then and the call counted as late.
        void noteOnMIDI(int) override
        {
            entered.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (detached.load()) lateCalls.fetch_add(1);
        }
        std::atomic<bool> detached{false};
        std::atomic<int> lateCalls{0};
        std::atomic<int> entered{0};
    };
    int lateCalls = 0;
    int rounds = 0;
    for (int round = 0; round < 100; ++round)
    {
        auto editor = std::make_unique<Editor>();
        p->attachEditor(editor.get());
        // Detach while a display call is in flight.
        const auto deadline = std::chrono::steady_clock::now() + kHangBound;
        // Attaching alone does not put a call in flight. Waiting for the first one makes the
        // detach below meet a call that has begun.
        while (editor->entered.load() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        p->detachEditor();
        editor->detached = true;
        // Longer than the 200 microseconds of a display call, to give a late one time to be
        // counted before the editor is destroyed.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        lateCalls += editor->lateCalls.load();
        rounds += editor->entered.load() > 0 ? 1 : 0;
    }
    // Stopped and joined before the checks: the thread uses p, and destroying a std::thread that
    // is still joinable ends the program.
    running = false;
    audio.join();
    EXPECT_EQ(lateCalls, 0);
    // Shows that an editor call was seen in each round. Without it, zero late calls could simply
    // mean that no calls were made.
    EXPECT_EQ(rounds, 100);
}
