/*
 * Sends three-byte MIDI messages through a MidiHandler and checks its two results: values ramped
 * into the buffers of seven rampers, and a host block split at notes and sustain changes. Rig runs
 * one block at a time. Ramps and the sustain state live on in the handler between blocks, so
 * successive runs on one Rig build on each other, and the table tests make a new Rig for each
 * case. The last part feeds bytes derived from audio input to the handler for a shared
 * extreme-input test.
 */
#include "dsp/modulation/MidiHandler.h"
#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
using Bytes = std::array<std::uint8_t, 3>;
using Span = std::tuple<std::uint64_t, std::uint64_t, std::size_t>; // start, end, event count

// A handler at 48 kHz fed one host block at a time, with the processor's bend ranges 2 and 48.
struct Rig
{
    // The kit is built from handler, so handler has to stay declared before it: members are
    // initialised in declaration order.
    Rig() : handler(std::make_shared<MidiHandler>()), kit(handler, 2, 48000.0f) {}

    // Runs a host block of n samples with the given events; returns how the notes split it.
    std::vector<Span> run(unsigned long n, const std::vector<std::pair<Bytes, std::uint64_t>>& events)
    {
        bytes.clear();
        // All the bytes are stored before midi takes pointers to them, since a later push_back
        // could move the storage and leave those pointers dangling.
        for (const auto& e : events)
            bytes.push_back(e.first);
        midi.clear();
        for (std::size_t i = 0; i < events.size(); ++i)
            midi.emplace_back(bytes[i].data(), events[i].second);
        EventBlockVector<MidiData> notes(n);
        MidiHandlerData data;
        data.midiEvents = &midi;
        data.noteEvents = &notes;
        // Binding anew in each run lets a test replace the ranges or rangeOffset after the Rig is
        // built.
        masterRange.bind(data.masterBendRange, rangeOffset);
        memberRange.bind(data.memberBendRange, rangeOffset);
        kit.runBlock(n, [&] { handler->processBlock(data, n, {0, 1}); });
        std::vector<Span> spans;
        for (const auto& b : notes.blocks)
            spans.emplace_back(b->start, b->end, b->events.size());
        return spans;
    }

    // The value every buffer has settled on after a long block (the 10 ms ramps are 480 samples).
    float settled(MidiValueRamper& ramper, unsigned long channel = 0)
    {
        // Needs a preceding run of at least 1024 samples. An event must come no later than offset
        // 543, because its 480-sample ramp has to end by sample 1023.
        const BlockBus bus = ramper.getBuffer();
        return bus.channelData(channel)[1023];
    }

    std::shared_ptr<MidiHandler> handler;
    BlockTestKit kit;
    TestParameter masterRange = TestParameter::constant(2.0f);
    TestParameter memberRange = TestParameter::constant(48.0f);
    unsigned long rangeOffset = 0;
    std::vector<Bytes> bytes;
    std::vector<MidiData> midi;
};

// Every buffer of every ramper over n samples, to show that a message moved none of them.
std::vector<float> allBuffers(MidiHandler& h, unsigned long n)
{
    std::vector<float> all;
    for (auto* r : h.rampers)
    {
        const BlockBus bus = r->getBuffer();
        // A per-voice ramper has one buffer for each of the 16 MIDI channels. The order of the
        // joined buffers is fixed, so two results with the same n can be compared index by index.
        const unsigned long channels = r->shouldProcessPerVoice() ? 16 : 1;
        for (unsigned long c = 0; c < channels; ++c)
            all.insert(all.end(), bus.channelData(c), bus.channelData(c) + n);
    }
    return all;
}
} // namespace

TEST(MidiHandler, BuildsSevenRampersWithTenMillisecondRamps)
{
    MidiHandler h;
    // The order matters: the controller test further down picks its rampers by position, such as 3
    // for pressure.
    const std::vector<MidiValueRamper*> expected = {
        h.masterBendRamper.get(),     h.modWheelRamper.get(), h.memberBendRamper.get(),
        h.pressureRamper.get(),       h.timbreRamper.get(),   h.noteOnVelocityRamper.get(),
        h.noteOffVelocityRamper.get()};
    EXPECT_EQ(h.rampers, expected);
    ASSERT_EQ(h.getChildren().size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(h.getChildren()[i].get(), static_cast<ProcessBlock*>(expected[i]));
    EXPECT_EQ(h.getTotalWorkBufCountNeeded(), (WorkBufCount{0, 1}));

    h.init(2, 48000.0f);
    // The length in samples depends on the rate given to init(): 0.01 s * 48000 = 480.
    EXPECT_EQ(h.modWheelRamper->ramper->rampLength.load(), 480u);
    for (const auto& r : h.timbreRamper->rampers)
        EXPECT_EQ(r->rampLength.load(), 480u);
}

TEST(MidiHandler, PitchBendSpansTheRangeExactlyOnMasterAndMemberChannels)
{
    struct Case
    {
        std::uint8_t status, lsb, msb;
        bool master;
        unsigned long channel;
        float expected;
    };
    // The bend is msb * 128 + lsb, centred on 8192. Downward it is scaled by 8192 and upward by
    // 8191, so both ends reach the range exactly. Bytes {0, 32} give 4096, and (4096 - 8192) /
    // 8192 * 2 = -1; bytes {0, 96} give 12288, which is 4096 / 8191 of 48. Status 0xE0 is the
    // master channel, and 0xE1 to 0xEF are members indexed by the low four bits.
    const Case cases[] = {
        {0xE0, 0, 0, true, 0, -2.0f},       {0xE0, 0, 64, true, 0, 0.0f},
        {0xE0, 127, 127, true, 0, 2.0f},    {0xE0, 0, 32, true, 0, -1.0f},
        {0xE1, 0, 0, false, 1, -48.0f},     {0xE1, 127, 127, false, 1, 48.0f},
        {0xEF, 127, 127, false, 15, 48.0f}, {0xE5, 0, 96, false, 5, 48.0f * 4096.0f / 8191.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << int(c.status) << " " << int(c.lsb) << " " << int(c.msb));
        Rig rig;
        rig.run(1024, {{{c.status, c.lsb, c.msb}, 0}});
        auto& h = *rig.handler;
        if (c.master)
        {
            EXPECT_EQ(rig.settled(*h.masterBendRamper), c.expected);
            EXPECT_EQ(rig.settled(*h.memberBendRamper, 0), 0.0f);
        }
        else
        {
            EXPECT_EQ(rig.settled(*h.memberBendRamper, c.channel), c.expected);
            EXPECT_EQ(rig.settled(*h.masterBendRamper), 0.0f);
        }
    }
}

TEST(MidiHandler, BendRangeIsReadAtTheEventsPosition)
{
    // Ranges given as buffers are read at the parameter's offset plus the event's offset.
    std::vector<float> ranges(64);
    // Each entry equals its index, so the settled value tells which position was read.
    for (std::size_t i = 0; i < ranges.size(); ++i)
        ranges[i] = static_cast<float>(i);
    Rig rig;
    rig.masterRange = TestParameter::shared(ranges);
    // The -1 in the second channel would show up as a negative bend if that buffer were used.
    rig.memberRange = TestParameter::perChannel({ranges, std::vector<float>(64, -1.0f)});
    rig.rangeOffset = 10;
    // A full upward bend yields the range itself: 10 + 5 reads 15 for the master, and 10 + 7 reads
    // 17 for the member.
    rig.run(1024, {{{0xE0, 127, 127}, 5}, {{0xE3, 127, 127}, 7}});
    EXPECT_EQ(rig.settled(*rig.handler->masterBendRamper), 15.0f);
    EXPECT_EQ(rig.settled(*rig.handler->memberBendRamper, 3), 17.0f); // channel 0's buffer, for any member
}

TEST(MidiHandler, ControllersPressureAndVelocitiesReachTheirRamperAndChannel)
{
    enum Ramper : std::size_t // positions in MidiHandler::rampers
    {
        ModWheel = 1,
        Pressure = 3,
        Timbre = 4,
        NoteOnVelocity = 5,
        NoteOffVelocity = 6
    };
    struct Case
    {
        const char* name;
        Bytes message;
        Ramper ramper;
        unsigned long channel;
        float expected;
    };
    // The names count channels from 1, but the channel field counts from 0 like the low four bits
    // of the status: 0xB4 is index 4. The mod wheel has a single buffer for all channels, so 0xB9
    // is also expected at index 0. Data bytes are scaled by 127.
    const Case cases[] = {
        {"mod wheel on channel 1", {0xB0, 1, 127}, ModWheel, 0, 1.0f},
        {"mod wheel on channel 10", {0xB9, 1, 64}, ModWheel, 0, 64.0f / 127.0f},
        {"timbre on channel 5", {0xB4, 74, 127}, Timbre, 4, 1.0f},
        {"pressure on channel 3", {0xD2, 100, 0}, Pressure, 2, 100.0f / 127.0f},
        {"note-on velocity", {0x91, 60, 100}, NoteOnVelocity, 1, 100.0f / 127.0f},
        {"release velocity", {0x8F, 60, 64}, NoteOffVelocity, 15, 64.0f / 127.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        const auto before = allBuffers(*rig.handler, 1024);
        rig.run(1024, {{c.message, 0}});
        EXPECT_EQ(rig.settled(*rig.handler->rampers[c.ramper], c.channel), c.expected);

        // Nothing else moved.
        rig.run(1024, {});
        // The comparison uses a second, eventless block because the first still contains the ramp,
        // whose sample 0 equals the old value. Here the target is held throughout, so all 1024
        // samples of the one buffer differ.
        auto after = allBuffers(*rig.handler, 1024);
        std::size_t moved = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            moved += after[i] != before[i] ? 1 : 0;
        EXPECT_EQ(moved, 1024u) << "only the one channel buffer may change";
    }
}

TEST(MidiHandler, ModWheelStartsItsRampExactlyAtTheEventsOffset)
{
    Rig rig;
    rig.run(1024, {{{0xB3, 1, 127}, 100}});
    const float* y = rig.handler->modWheelRamper->buffer.data;
    // Sample 100 still has the old value, as a ramp's first sample repeats it. After that y[i] =
    // (i - 100) / 480, which gives 0.5 at 340 and exactly 1 at 580.
    for (unsigned long i = 0; i <= 100; ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
    EXPECT_NEAR(y[101], 1.0f / 480.0f, 1e-6f);
    EXPECT_NEAR(y[340], 0.5f, 1e-5f);
    EXPECT_EQ(y[580], 1.0f);
}

TEST(MidiHandler, NotesAndSustainChangesSplitTheBlock)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<Bytes, std::uint64_t>> events;
        std::vector<Span> expected;
    };
    // Only a change of the sustain state splits the block: 127 and 100 count as on, 10 and 0 as
    // off. The state is shared by all channels, so an off on 0xB5 ends an on from 0xB0.
    const Case cases[] = {
        {"no events", {}, {{0, 256, 0}}},
        {"note on", {{{0x90, 60, 100}, 100}}, {{0, 100, 0}, {100, 256, 1}}},
        {"two notes at one offset",
         {{{0x90, 60, 100}, 100}, {{0x92, 64, 90}, 100}},
         {{0, 100, 0}, {100, 256, 2}}},
        {"note on at 0 and note off",
         {{{0x90, 60, 100}, 0}, {{0x80, 60, 0}, 200}},
         {{0, 200, 1}, {200, 256, 1}}},
        {"sustain on twice", {{{0xB0, 64, 127}, 50}, {{0xB0, 64, 100}, 80}}, {{0, 50, 0}, {50, 256, 1}}},
        {"sustain on and off",
         {{{0xB0, 64, 127}, 50}, {{0xB5, 64, 0}, 120}},
         {{0, 50, 0}, {50, 120, 1}, {120, 256, 1}}},
        {"sustain off while off", {{{0xB0, 64, 10}, 50}}, {{0, 256, 0}}},
        {"controllers and bends do not split",
         {{{0xB0, 1, 127}, 10}, {{0xB0, 74, 1}, 20}, {{0xE0, 0, 0}, 30}, {{0xD0, 5, 0}, 40}},
         {{0, 256, 0}}},
        {"note past the block", {{{0x90, 60, 100}, 300}}, {{0, 256, 0}, {256, 256, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With a shared Rig, sustain left on by one case would swallow the split expected in a
        // later one.
        Rig rig;
        EXPECT_EQ(rig.run(256, c.events), c.expected);
    }
}

TEST(MidiHandler, SustainStateCarriesOverAndNeverFeedsARamper)
{
    Rig rig;
    // Snapshot from before any message. Had a sustain message queued a ramp, the buffers would
    // differ from it at the end.
    const auto silent = allBuffers(*rig.handler, 256);
    EXPECT_EQ(rig.run(256, {{{0xB0, 64, 127}, 10}}), (std::vector<Span>{{0, 10, 0}, {10, 256, 1}}));
    EXPECT_TRUE(rig.handler->isSustainOn);
    // Still on from the last block: no split.
    EXPECT_EQ(rig.run(256, {{{0xB0, 64, 127}, 10}}), (std::vector<Span>{{0, 256, 0}}));
    EXPECT_EQ(rig.run(256, {{{0xB0, 64, 0}, 30}}), (std::vector<Span>{{0, 30, 0}, {30, 256, 1}}));
    EXPECT_FALSE(rig.handler->isSustainOn);
    EXPECT_EQ(allBuffers(*rig.handler, 256), silent);
}

TEST(MidiHandler, IgnoresMessagesItHasNoUseFor)
{
    Rig rig;
    const auto silent = allBuffers(*rig.handler, 256);
    // The entries differ in why they do not apply: an unused status, an unused controller number
    // under a status that is used, or a first byte below 0x80, which is no status at all.
    const std::vector<std::pair<Bytes, std::uint64_t>> ignored = {
        {{0xA0, 60, 100}, 10}, // polyphonic pressure
        {{0xC3, 5, 0}, 20},    // program change
        {{0xB0, 7, 100}, 30},  // volume
        {{0xF8, 0, 0}, 40},    // clock
        {{0x45, 100, 0}, 50},  // stray data byte
    };
    EXPECT_EQ(rig.run(256, ignored), (std::vector<Span>{{0, 256, 0}}));
    EXPECT_EQ(allBuffers(*rig.handler, 256), silent);
}

TEST(MidiHandler, ControllerTrafficDoesNotAllocate)
{
    Rig rig;
    std::vector<Bytes> bytes;
    // Even entries move the mod wheel and odd ones the timbre. At 8 samples apart, the last event
    // lands at 63 * 8 = 504, inside the block of 512.
    for (std::uint8_t i = 0; i < 64; ++i)
        bytes.push_back(
            {static_cast<std::uint8_t>(0xB0 | (i % 16)), static_cast<std::uint8_t>(i % 2 == 0 ? 1 : 74), i});
    std::vector<MidiData> midi;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        midi.emplace_back(bytes[i].data(), i * 8);
    EventBlockVector<MidiData> notes(512);
    MidiHandlerData data;
    data.midiEvents = &midi;
    data.noteEvents = &notes;
    data.masterBendRange = TestParameter::constant(2.0f).make<Requirement::Optional>();
    data.memberBendRange = TestParameter::constant(48.0f).make<Requirement::Optional>();
    for (int block = 0; block < 3; ++block)
    {
        // The guard starts after the event lists are built, so only the block run is counted. The
        // first block gets no allowance for warming up.
        AllocationGuard guard;
        rig.kit.runBlock(512, [&] { rig.handler->processBlock(data, 512, {0, 1}); });
        EXPECT_EQ(guard.count(), 0u);
    }
    EXPECT_EQ(rig.kit.overBorrows(), 0u);
}

namespace
{
// The test over every block: stray bytes made from the input drive the controllers, and two of the
// ramped buffers come back as the output.
struct ExtremeMidi
{
    // One event per 64 samples needs at most this many entries, so process() can refill midi
    // without allocating as long as n does not exceed kPoolBufferSize.
    ExtremeMidi() : notes(kPoolBufferSize) { midi.reserve(kPoolBufferSize / 64 + 1); }

    static std::uint8_t toByte(float x)
    {
        // The negated test also catches NaN, for which every ordered comparison is false. NaN
        // becomes 0, while infinities and magnitudes from 1 up become 127, so the cast below only
        // sees values that fit: 0.5 gives 63.
        if (!(std::fabs(x) < 1.0f)) return std::isnan(x) ? 0 : 127;
        return static_cast<std::uint8_t>(std::fabs(x) * 127.0f);
    }

    void process(ProcessBlock& block, BlockBus& bus, unsigned long n)
    {
        static constexpr std::uint8_t statuses[] = {0xE0, 0xB0, 0xD2, 0xE3, 0xB5};
        midi.clear();
        for (unsigned long i = 0, k = 0; i < n; i += 64, ++k)
        {
            auto& b = bytes[k];
            b[0] = statuses[k % 5];
            // The two controller statuses get a fixed controller number, 1 or 74, so that they
            // reach a ramper. For the others this byte comes from the input.
            b[1] = b[0] == 0xB0 ? 1 : b[0] == 0xB5 ? 74 : toByte(bus.channelData(0)[i]);
            b[2] = toByte(bus.channelData(1)[i]);
            midi.emplace_back(b.data(), i);
        }
        MidiHandlerData data;
        data.midiEvents = &midi;
        // Reused between calls without a reset. That works because none of the statuses is a note
        // and no controller number is 64, so nothing is ever added; a new status that splits the
        // block would make it grow.
        data.noteEvents = &notes;
        data.masterBendRange.value = 2.0f;
        data.memberBendRange.value = 48.0f;
        // Valid because the case registered below creates a MidiHandler.
        auto& h = static_cast<MidiHandler&>(block);
        h.processBlock(data, n, {0, 1});
        // The input samples were all turned into bytes above, so the bus can now be overwritten.
        std::copy_n(h.modWheelRamper->buffer.data, n, bus.channelData(0));
        // Channel 3 is the member that status 0xE3 bends.
        std::copy_n(h.memberBendRamper->buffers.channels[3], n, bus.channelData(1));
    }

    // A fixed array, so the pointers stored in midi stay valid while the block is processed.
    std::array<Bytes, kPoolBufferSize / 64 + 1> bytes{};
    std::vector<MidiData> midi;
    EventBlockVector<MidiData> notes;
};

ExtremeMidi extremeMidi; // built before any allocation guard
} // namespace

VELTO_EXTREME_INPUT_CASE({"MidiHandler", [] { return std::make_shared<MidiHandler>(); },
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          { extremeMidi.process(block, bus, n); }});
