/*
 * Feeds events with sample offsets to an EventBlockVector and checks how they cut a block into
 * consecutive spans. A vector begins as one span over the whole length. An event past the start of
 * the current span closes that span at its offset and opens a new one, while any other event joins
 * the current span.
 */
#include "dsp/modulation/EventBlockVector.h"
#include "dsp/modulation/MidiData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
using Span = std::tuple<std::uint64_t, std::uint64_t, std::size_t>; // start, end, event count

std::vector<Span> spansOf(const EventBlockVector<int>& v)
{
    std::vector<Span> spans;
    for (const auto& b : v.blocks)
        spans.emplace_back(b->start, b->end, b->events.size());
    return spans;
}
} // namespace

TEST(EventBlockVector, SplitsAtEveryNewOffsetAndCoversTheBlockWithoutGaps)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint64_t> offsets;
        std::vector<Span> expected;
    };
    // Offsets are added in the order listed. Position 300 is clamped to 256, so its event sits in
    // an empty span instead of being lost.
    const Case cases[] = {
        {"no events", {}, {{0, 256, 0}}},
        {"offset 0 stays in the first block", {0}, {{0, 256, 1}}},
        {"one split", {100}, {{0, 100, 0}, {100, 256, 1}}},
        {"same offset shares a block", {100, 100}, {{0, 100, 0}, {100, 256, 2}}},
        {"three blocks", {0, 100, 200}, {{0, 100, 1}, {100, 200, 1}, {200, 256, 1}}},
        {"last sample", {255}, {{0, 255, 0}, {255, 256, 1}}},
        // Hosts may hand unsorted or out-of-block positions; no block may reach outside [0, 256).
        {"earlier offset joins the current block", {100, 50}, {{0, 100, 0}, {100, 256, 2}}},
        {"past the end", {100, 300}, {{0, 100, 0}, {100, 256, 1}, {256, 256, 1}}},
        {"at the end", {256}, {{0, 256, 0}, {256, 256, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EventBlockVector<int> v(256);
        int event = 0;
        for (auto offset : c.offsets)
            v.addEventBlock(event++, offset);
        EXPECT_EQ(spansOf(v), c.expected);
        // The next event is placed relative to current, so it has to be the last block.
        EXPECT_EQ(v.current, v.blocks.back().get());
    }
}

TEST(EventBlockVector, KeepsCopiesOfMidiEventsInOrder)
{
    const std::uint8_t on[] = {0x90, 60, 100};
    const std::uint8_t off[] = {0x80, 60, 0};
    MidiData first(on, 10);
    MidiData second(off, 10);
    EventBlockVector<MidiData> v(64);
    v.addEventBlock(first, first.sampleOffset);
    v.addEventBlock(second, second.sampleOffset);
    first.data = nullptr; // the vector holds its own copy

    ASSERT_EQ(v.blocks.size(), 2u);
    // Both events lie at offset 10, so blocks[0] is the empty span before them.
    const auto& events = v.blocks[1]->events;
    ASSERT_EQ(events.size(), 2u);
    // The copy is shallow: data still points at the caller's array, which has to outlive the
    // vector.
    EXPECT_EQ(events[0].data, on);
    EXPECT_EQ(events[1].data, off);
    EXPECT_EQ(events[1].sampleOffset, 10u);
}

TEST(EventBlockVector, MovedVectorKeepsItsCurrentBlock)
{
    EventBlockVector<int> a(128);
    a.addEventBlock(1, 40);
    // If current did not refer to the moved block at 40, event 2 could not join event 1 there.
    EventBlockVector<int> b(std::move(a));
    b.addEventBlock(2, 40);
    b.addEventBlock(3, 90);
    EXPECT_EQ(spansOf(b), (std::vector<Span>{{0, 40, 0}, {40, 90, 2}, {90, 128, 1}}));
}
