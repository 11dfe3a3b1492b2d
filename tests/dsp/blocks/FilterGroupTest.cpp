/*
 * Holds a group of biquad filters against the same filters run on their own. GroupRig owns the
 * group and two lone filters of the same types; tests give both sides equal noise and the same
 * settings, then compare samples, mostly bit for bit, and in places the filter state and the
 * magnitudes drawn for display. Series mode must equal one filter after the other, parallel mode
 * the mean of two separately filtered copies. Histories carry on between blocks, so a block given
 * to the group has to go to the lone filters too before later blocks can be compared.
 */
#include "dsp/blocks/FilterGroup.h"

#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr float kRate = 48000.0f;

BiquadFilterData settings(float frequency, float resonance = 0.0f, float gain = 0.0f)
{
    // Only the constants are set here; a test that wants modulation binds a buffer to the record
    // afterwards.
    BiquadFilterData d;
    d.frequency.value = frequency;
    d.resonance.value = resonance;
    d.gain.value = gain;
    return d;
}

// A group {high-pass 200 Hz, low-pass 3 kHz} and the same two filters standing alone.
struct GroupRig
{
    explicit GroupRig(int mode = FilterGroup::Series)
        : group(std::make_shared<FilterGroup>(std::vector<BiquadFilterType>{HighPass, LowPass}, mode)),
          kit(group, 2, kRate), high(std::make_shared<BiquadFilter>(HighPass)),
          low(std::make_shared<BiquadFilter>(LowPass)), highKit(high, 2, kRate), lowKit(low, 2, kRate)
    {
        // In the order of the group's types: record 0 drives the high-pass, record 1 the low-pass.
        // The last display test repeats these resonances, 3 and -3, in its expected curve, so the
        // two places must change together.
        data.filterData = {settings(200.0f, 3.0f), settings(3000.0f, -3.0f)};
    }

    void runGroup(TestAudio& audio, unsigned long n, Range<unsigned long> range = {0, 1, false})
    {
        data.bus = audio.bus();
        // body takes no arguments, so length and range reach it through these members, which must
        // be set before the call.
        length = n;
        channels = range;
        kit.runBlock(n, body);
    }

    void runAlone(BiquadFilter& filter, BiquadFilterData record, TestAudio& audio, unsigned long n)
    {
        // record is a copy, so pointing its bus at other audio leaves the group's data alone,
        // while its settings stay those the group reads.
        record.bus = audio.bus();
        filter.processBlock(record, n, {0, 1, false});
    }

    std::shared_ptr<FilterGroup> group;
    BlockTestKit kit;
    std::shared_ptr<BiquadFilter> high, low;
    BlockTestKit highKit, lowKit;
    FilterGroupData data;
    unsigned long length = 0;
    Range<unsigned long> channels{0, 1, false};
    // Built once with the rig, so runGroup() need not wrap a new callable while allocations are
    // being counted. It captures this: a copy of the rig would hold a function that still drives
    // the first one.
    const std::function<void()> body = [this] { group->processBlock(data, length, channels); };
};

// Made afresh for every copy needed: a copied TestAudio still points at the original's samples.
TestAudio noise(std::uint32_t seed)
{
    TestAudio audio(2);
    audio.set(0, uniformNoise(kPoolBufferSize, seed));
    // The second channel gets another seed, so a mix-up of channels shows as a difference.
    audio.set(1, uniformNoise(kPoolBufferSize, seed + 1));
    return audio;
}
} // namespace

TEST(FilterGroup, SeriesIsSampleExactAgainstTwoFiltersInARow)
{
    GroupRig rig;
    // The filters are not reset between blocks, so from the second block on their histories must
    // agree too.
    for (std::uint32_t block = 0; block < 4; ++block)
    {
        TestAudio grouped = noise(block);
        TestAudio alone = noise(block);
        rig.runGroup(grouped, 512);
        rig.runAlone(*rig.high, rig.data.filterData[0], alone, 512);
        rig.runAlone(*rig.low, rig.data.filterData[1], alone, 512);
        // Compares the whole buffers exactly: samples after the first 512 must match as well, so a
        // write past the block on one side would show.
        ASSERT_EQ(grouped.data, alone.data) << "block " << block;
    }
}

namespace
{
// What one setting of a filter is handed, block by block: a constant (which may jump between blocks), or a
// buffer shared by the channels or one per channel (alike or apart).
enum class Feed
{
    Constant,
    Jumping,
    Shared,
    PerChannel,
    PerChannelAlike,
    SharedWithNaN
};

// Settings around `centre` moving by up to `spread` (in units of the setting) over the signal's length.
TestParameter feed(Feed kind, float centre, float spread, unsigned long block)
{
    // One sine cycle takes 2 pi / 0.0021, about 2992 samples. With centre 300 and spread 250 the
    // values stay between 50 and 550.
    const auto moving = [&](double phase)
    {
        std::vector<float> v(kPoolBufferSize);
        for (unsigned long i = 0; i < v.size(); ++i)
            v[i] = centre + spread * static_cast<float>(std::sin(phase + 0.0021 * static_cast<double>(i)));
        return v;
    };
    switch (kind)
    {
    case Feed::Constant: return TestParameter::constant(centre);
    // For centre 300 and spread 250, even blocks get 300 and odd ones 550, each constant for its
    // whole block.
    case Feed::Jumping: return TestParameter::constant(block % 2 == 0 ? centre : centre + spread);
    case Feed::Shared: return TestParameter::shared(moving(0.3));
    case Feed::PerChannel: return TestParameter::perChannel({moving(0.3), moving(1.9)});
    case Feed::PerChannelAlike: return TestParameter::perChannel({moving(0.7), moving(0.7)});
    case Feed::SharedWithNaN:
    {
        auto v = moving(1.1);
        // Index 70 lies in the first block of the test below, which reads 512 values from offset
        // 0.
        v[70] = std::nanf("");
        return TestParameter::shared(v);
    }
    }
    return TestParameter::constant(centre);
}
} // namespace

TEST(FilterGroup, SeriesFollowsItsSettingsAsTwoFiltersInARow)
{
    // The series group runs both filters in one pass wherever it can, each still recomputing where its own
    // sub-blocks start (every update interval while modulated, once a block while constant, each update
    // while a jump glides) and keeping its histories where they end. Every way of handing the settings, alone
    // and mixed, over blocks that do and do not fill whole sub-blocks, must play what the two filters play
    // one after the other, and leave them as those do.
    const struct
    {
        const char* name;
        Feed highFrequency, highResonance, lowFrequency, lowResonance;
        bool highOn = true;
    } rows[] = {
        {"both constant", Feed::Constant, Feed::Constant, Feed::Constant, Feed::Constant},
        {"low-pass modulated per channel", Feed::Constant, Feed::Constant, Feed::Shared, Feed::PerChannel},
        {"high-pass modulated", Feed::Shared, Feed::Shared, Feed::Constant, Feed::Constant},
        {"both modulated", Feed::PerChannel, Feed::Shared, Feed::Shared, Feed::PerChannel},
        {"channels alike", Feed::PerChannelAlike, Feed::PerChannelAlike, Feed::Shared, Feed::PerChannelAlike},
        {"only the resonance a buffer", Feed::Constant, Feed::Shared, Feed::Constant, Feed::PerChannel},
        {"high-pass gliding after jumps", Feed::Jumping, Feed::Constant, Feed::Shared, Feed::Shared},
        {"both gliding", Feed::Jumping, Feed::Jumping, Feed::Jumping, Feed::Constant},
        {"a NaN in a sub-block", Feed::SharedWithNaN, Feed::Shared, Feed::Constant, Feed::Constant},
        {"high-pass switched off", Feed::Shared, Feed::Shared, Feed::Shared, Feed::PerChannel, false},
    };
    // Mixed lengths, down to a single sample, played in turn on one rig, so each block starts from
    // the histories the one before it left.
    const unsigned long blocks[] = {512, 64, 100, 37, 1, 300, 64, 512};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GroupRig rig;
        rig.group->getFilters()[0]->setEnabled(row.highOn);
        rig.high->setEnabled(row.highOn);
        unsigned long at = 0;
        for (std::size_t b = 0; b < std::size(blocks); ++b)
        {
            SCOPED_TRACE(testing::Message() << "block " << b);
            const unsigned long n = blocks[b];
            // Made anew for each block but from the same curve, so growing offsets read on along
            // it; only Jumping depends on b. The array stays in scope until both sides have run.
            TestParameter settingsFed[4] = {feed(row.highFrequency, 300.0f, 250.0f, b),
                                            feed(row.highResonance, 3.0f, 9.0f, b),
                                            feed(row.lowFrequency, 4000.0f, 3000.0f, b),
                                            feed(row.lowResonance, -3.0f, 12.0f, b)};
            // Each block reads the settings further on, as the engine's blocks do.
            const unsigned long offset = at % (kPoolBufferSize - 512);
            // The remainder stays below kPoolBufferSize - 512 and no block is longer than 512, so
            // reads end inside the buffer. The offsets begin 0, 512, 576, 676.
            settingsFed[0].bind(rig.data.filterData[0].frequency, offset);
            settingsFed[1].bind(rig.data.filterData[0].resonance, offset);
            settingsFed[2].bind(rig.data.filterData[1].frequency, offset);
            settingsFed[3].bind(rig.data.filterData[1].resonance, offset);
            at += n;

            TestAudio grouped = noise(static_cast<std::uint32_t>(20 + b));
            TestAudio alone = noise(static_cast<std::uint32_t>(20 + b));
            // Now and then a peak that drives the histories where they are cleaned.
            if (b == 2) grouped.data[1][5] = alone.data[1][5] = 1e30f;
            rig.data.bus = grouped.bus();
            const auto body = [&] { rig.group->processBlock(rig.data, n, {0, 1, false}); };
            EXPECT_EQ(rig.kit.runBlockCountingAllocations(n, body), 0u);
            rig.runAlone(*rig.high, rig.data.filterData[0], alone, n);
            rig.runAlone(*rig.low, rig.data.filterData[1], alone, n);
            // Exact equality also rules out NaN: one in the output would fail even if both sides
            // had it, as NaN equals nothing.
            ASSERT_EQ(grouped.data, alone.data);
            for (unsigned long c = 0; c < 2; ++c)
            {
                // Equal audio could hide a difference in state that only matters in the next
                // block, so the frequency and one coefficient are compared per channel too.
                const auto& groupedHigh = rig.group->getFilters()[0]->getChannelData(c);
                const auto& groupedLow = rig.group->getFilters()[1]->getChannelData(c);
                EXPECT_EQ(groupedHigh.frequency, rig.high->getChannelData(c).frequency);
                EXPECT_EQ(groupedHigh.coefficients.a1, rig.high->getChannelData(c).coefficients.a1);
                EXPECT_EQ(groupedLow.frequency, rig.low->getChannelData(c).frequency);
                EXPECT_EQ(groupedLow.coefficients.a1, rig.low->getChannelData(c).coefficients.a1);
            }
        }
        // The displays heard of the same settings.
        for (unsigned long c = 0; c < 2; ++c)
        {
            EXPECT_EQ(rig.group->getFilters()[0]->testChannelChanged(c), rig.high->testChannelChanged(c));
            EXPECT_EQ(rig.group->getFilters()[1]->testChannelChanged(c), rig.low->testChannelChanged(c));
        }
    }
}

TEST(FilterGroup, SeriesFollowsWhatChangesItsFiltersBetweenBlocks)
{
    // Between blocks the group holds both filters' histories and skips what a filter settled at constant
    // settings would do again. Whatever changes a filter or its settings between blocks must reach the next
    // block: each change is made to the group's filters and to the two standing alone (settings are the
    // records both read), and every block must play what those play one after the other.
    using FilterChange = std::function<void(BiquadFilter& high, BiquadFilter& low)>;
    const auto none = [](BiquadFilter&, BiquadFilter&) {};
    const auto unchanged = [](FilterGroupData&) {};
    const struct
    {
        const char* name;
        std::function<void(FilterGroupData&)> settings;
        FilterChange filters;
        float rate = 0.0f;         // prepared anew at this rate, where not 0
        bool offForABlock = false; // the high-pass switched off for a block in between
    } changes[] = {
        {"nothing", unchanged, none},
        {"a new constant frequency", [](FilterGroupData& d) { d.filterData[0].frequency.value = 450.0f; },
         none},
        {"a new resonance", [](FilterGroupData& d) { d.filterData[1].resonance.value = 6.0f; }, none},
        {"a new gain", [](FilterGroupData& d) { d.filterData[0].gain.value = 2.0f; }, none},
        {"a buffer beside the same constant",
         [](FilterGroupData& d)
         {
             // Static, since the record keeps the raw pointer after this function returns and
             // blocks 3 to 5 read through it. value stays at 200 while the buffer says 350, so a
             // check for changes that looked at the constant alone would miss it.
             static std::vector<float> frequencies(kPoolBufferSize, 350.0f);
             d.filterData[0].frequency.buffer = frequencies.data();
         },
         none},
        {"a new type", unchanged, [](BiquadFilter& high, BiquadFilter&) { high.setType(BandPass); }},
        {"histories cleared", unchanged, [](BiquadFilter& high, BiquadFilter&) { high.clearBlock(); }},
        {"one channel cleared", unchanged, [](BiquadFilter&, BiquadFilter& low) { low.clearBlock(1); }},
        {"a filter run on its own", unchanged,
         [](BiquadFilter&, BiquadFilter& low)
         {
             // Runs once for the group's filter and once for the lone one. Both calls make the
             // same noise, so the two low-passes take the same detour and should end with equal
             // histories.
             TestAudio other = noise(99);
             BiquadFilterData record = settings(900.0f, 1.0f);
             record.bus = other.bus();
             low.processBlock(record, 64, {0, 1, false});
         }},
        {"another sample rate", unchanged, none, 44100.0f},
        {"switched off for a block", unchanged, none, 0.0f, true},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.name);
        GroupRig rig;
        BiquadFilter& groupHigh = *rig.group->getFilters()[0];
        BiquadFilter& groupLow = *rig.group->getFilters()[1];
        // Plays one 64-sample block on both sides and tells whether they match. A call moves the
        // histories on, so it must not be repeated just to look at the result again.
        const auto play = [&](std::uint32_t seed)
        {
            TestAudio grouped = noise(seed), alone = noise(seed);
            rig.runGroup(grouped, 64);
            rig.runAlone(*rig.high, rig.data.filterData[0], alone, 64);
            rig.runAlone(*rig.low, rig.data.filterData[1], alone, 64);
            return grouped.data == alone.data;
        };
        for (std::uint32_t block = 0; block < 6; ++block)
        {
            // Blocks 0 to 2 let the filters settle at constant settings; the change lands before
            // block 3, and blocks 3 to 5 must follow it.
            if (block == 3)
            {
                // Called once, as both sides read rig.data; the filter changes need a call for
                // each side.
                change.settings(rig.data);
                change.filters(groupHigh, groupLow);
                change.filters(*rig.high, *rig.low);
                // All three kits are prepared alike, or the lone filters would stay at the old
                // rate.
                if (change.rate != 0.0f)
                    for (BlockTestKit* kit : {&rig.kit, &rig.highKit, &rig.lowKit})
                        kit->prepare(2, change.rate);
                if (change.offForABlock)
                {
                    // An extra block, seed 98, plays with the high-pass off. It is on again before
                    // block 3 plays, so the history it resumes from has to match the lone
                    // filter's.
                    groupHigh.setEnabled(false);
                    rig.high->setEnabled(false);
                    EXPECT_TRUE(play(98)) << "switched off";
                    groupHigh.setEnabled(true);
                    rig.high->setEnabled(true);
                }
            }
            EXPECT_TRUE(play(40 + block)) << "block " << block;
        }
    }
}

TEST(FilterGroup, SeriesOnOneChannelOrOneBufferPlaysAsTwoFiltersInARow)
{
    // The pass over both filters takes two channels on two buffers; a mono group, and two channels on one
    // buffer (which the filters run one after the other), keep the filters' own calls.
    for (const bool oneBuffer : {false, true})
    {
        SCOPED_TRACE(oneBuffer ? "two channels on one buffer" : "mono");
        GroupRig rig;
        if (!oneBuffer)
        {
            rig.kit.prepare(1, kRate);
            rig.highKit.prepare(1, kRate);
            rig.lowKit.prepare(1, kRate);
        }
        TestParameter frequency = TestParameter::shared(uniformNoise(kPoolBufferSize, 3, 2000.0f, 6000.0f));
        TestParameter resonance = TestParameter::shared(uniformNoise(kPoolBufferSize, 4, -3.0f, 9.0f));
        frequency.bind(rig.data.filterData[1].frequency);
        resonance.bind(rig.data.filterData[1].resonance);
        for (std::uint32_t block = 0; block < 3; ++block)
        {
            TestAudio grouped = noise(30 + block);
            TestAudio alone = noise(30 + block);
            BlockBus groupedBus = grouped.bus(), aloneBus = alone.bus();
            float* sharedGrouped[2] = {grouped.channel(0), grouped.channel(0)};
            float* sharedAlone[2] = {alone.channel(0), alone.channel(0)};
            if (oneBuffer)
            {
                // Both pointers lead to channel 0, so its samples pass each filter twice, once for
                // each channel in the range. The bus is a local copy, so the redirection ends with
                // this iteration.
                groupedBus.channelBuffers = sharedGrouped;
                aloneBus.channelBuffers = sharedAlone;
            }
            const Range<unsigned long> channels{0, oneBuffer ? 1ul : 0ul, false};
            rig.data.bus = groupedBus;
            rig.kit.runBlock(200, [&] { rig.group->processBlock(rig.data, 200, channels); });
            // High-pass first, as in the group: the low-pass must read what the high-pass wrote.
            // Comparing addresses picks the filter that belongs to the record.
            for (auto* pair : {&rig.data.filterData[0], &rig.data.filterData[1]})
            {
                BiquadFilterData record = *pair;
                record.bus = aloneBus;
                (pair == &rig.data.filterData[0] ? *rig.high : *rig.low).processBlock(record, 200, channels);
            }
            ASSERT_EQ(grouped.data, alone.data) << "block " << block;
        }
    }
}

TEST(FilterGroup, ParallelIsTheMeanOfTheFilteredCopies)
{
    GroupRig rig(FilterGroup::Parallel);
    for (std::uint32_t block = 0; block < 3; ++block)
    {
        // Three equal copies: each lone filter overwrites its own, and both need the unfiltered
        // input.
        TestAudio grouped = noise(10 + block);
        TestAudio highOut = noise(10 + block);
        TestAudio lowOut = noise(10 + block);
        // Started after the noise is made and read before the lone filters run, so the count
        // covers the group's block.
        AllocationGuard guard;
        rig.runGroup(grouped, 512);
        EXPECT_EQ(guard.count(), 0u);
        rig.runAlone(*rig.high, rig.data.filterData[0], highOut, 512);
        rig.runAlone(*rig.low, rig.data.filterData[1], lowOut, 512);
        // The expected value is worked out in float, sum first and then half, because the match is
        // exact. Filtered samples 0.5 and 0.25 give 0.375.
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < 512; ++i)
                ASSERT_EQ(grouped.data[c][i], (highOut.data[c][i] + lowOut.data[c][i]) * 0.5f)
                    << c << ", " << i;
    }
    EXPECT_EQ(rig.kit.overBorrows(), 0u);
}

TEST(FilterGroup, ParallelTouchesOnlyTheChannelsOfItsRange)
{
    GroupRig rig(FilterGroup::Parallel);
    TestAudio audio = noise(3);
    const auto input = audio.data;
    rig.runGroup(audio, 256, {1, 1, false});
    EXPECT_EQ(audio.data[0], input[0]);
    EXPECT_NE(audio.data[1], input[1]);

    // Channel 0's histories stayed clean: running it now matches fresh filters.
    TestAudio next = noise(4);
    TestAudio highOut = noise(4);
    TestAudio lowOut = noise(4);
    rig.runGroup(next, 256, {0, 0, false});
    // runAlone() filters both channels, but only channel 0 is compared: the group's channel 1
    // already has a block of history and is not run this time.
    rig.runAlone(*rig.high, rig.data.filterData[0], highOut, 256);
    rig.runAlone(*rig.low, rig.data.filterData[1], lowOut, 256);
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(next.data[0][i], (highOut.data[0][i] + lowOut.data[0][i]) * 0.5f) << i;
}

TEST(FilterGroup, MissingRecordsOrFiltersLeaveTheAudioAlone)
{
    for (int mode : {FilterGroup::Series, FilterGroup::Parallel})
    {
        SCOPED_TRACE(mode);
        GroupRig rig(mode);
        // The group still has two filters but now no record for either; further down, a group
        // without filters gets one record.
        rig.data.filterData.clear();
        TestAudio audio = noise(5);
        const auto input = audio.data;
        rig.runGroup(audio, 512);
        EXPECT_EQ(audio.data, input);

        auto empty = std::make_shared<FilterGroup>(std::vector<BiquadFilterType>{}, mode);
        BlockTestKit kit(empty, 2, kRate);
        FilterGroupData data;
        data.filterData = {settings(100.0f)};
        data.bus = audio.bus();
        empty->processBlock(data, 512, {0, 1, false});
        EXPECT_EQ(audio.data, input);
        float m = 0.5f;
        const float f = 100.0f;
        // Without the last argument there is no change to report; with it, the product over no
        // filters, 1, is written. m starts at 0.5 to tell a write from none. The kit has prepared
        // two channels, so channel 0 is within the count.
        EXPECT_FALSE(empty->magnitudesForFrequencies(&f, &m, 1, 0, false));
        EXPECT_TRUE(empty->magnitudesForFrequencies(&f, &m, 1, 0, true));
        EXPECT_EQ(m, 1.0f);
    }
}

TEST(FilterGroup, TypesAndDisabledFilters)
{
    GroupRig rig;
    EXPECT_EQ(rig.group->getType(0), HighPass);
    EXPECT_EQ(rig.group->getType(1), LowPass);
    // An index past the two filters answers AllPass instead of failing.
    EXPECT_EQ(rig.group->getType(5), AllPass);
    EXPECT_TRUE(rig.group->getFilters()[0]->isInGroup());
    EXPECT_FALSE(rig.group->isInGroup());

    // Switched-off filters pass the audio through and count as a gain of 1 in the curve. The
    // magnitudes start at 0 below, so the ones must have been written by the query.
    for (auto& filter : rig.group->getFilters())
        filter->setEnabled(false);
    TestAudio audio = noise(6);
    const auto input = audio.data;
    rig.runGroup(audio, 512);
    EXPECT_EQ(audio.data, input);
    std::vector<float> frequencies = {50.0f, 1000.0f, 10000.0f};
    std::vector<float> magnitudes(3, 0.0f);
    EXPECT_TRUE(rig.group->magnitudesForFrequencies(frequencies.data(), magnitudes.data(), 3, 0, true));
    EXPECT_EQ(magnitudes, std::vector<float>(3, 1.0f));
}

TEST(FilterGroup, DisplayQueryBeyondTheChannelCountAnswersFalse)
{
    std::vector<float> frequencies = {50.0f, 1000.0f, 10000.0f};
    std::vector<float> magnitudes(3, -1.0f);
    auto query = [&](FilterGroup& group, unsigned long channel) {
        // The last argument asks for an answer even when nothing changed, so a false here comes
        // from the channel.
        return group.magnitudesForFrequencies(frequencies.data(), magnitudes.data(), 3, channel, true);
    };

    FilterGroup unprepared({HighPass, LowPass});
    EXPECT_EQ(unprepared.getChannelCount(), 0u);
    EXPECT_FALSE(query(unprepared, 0));

    GroupRig rig;
    EXPECT_EQ(rig.group->getChannelCount(), 2u);
    EXPECT_FALSE(query(*rig.group, 2));
    rig.kit.prepare(1, kRate);
    EXPECT_EQ(rig.group->getChannelCount(), 1u);
    EXPECT_FALSE(query(*rig.group, 1));
    // Checked before the accepted query below overwrites the array: the refused ones wrote
    // nothing.
    EXPECT_EQ(magnitudes, std::vector<float>(3, -1.0f));
    EXPECT_TRUE(query(*rig.group, 0));
}

TEST(FilterGroup, DisplayQueryReportsChangesAndDrawsTheProductOfTheBands)
{
    GroupRig rig;
    std::vector<float> frequencies = {20.0f, 200.0f, 1000.0f, 3000.0f, 15000.0f};
    std::vector<float> magnitudes(frequencies.size(), -1.0f);
    auto query = [&]
    {
        return rig.group->magnitudesForFrequencies(frequencies.data(), magnitudes.data(), frequencies.size(),
                                                   0, false);
    };
    auto expectProduct = [&](float highHz, float lowHz)
    {
        for (std::size_t i = 0; i < frequencies.size(); ++i)
        {
            BiquadCoefficients h, l;
            h.calculateParams(BiquadData(highHz, 3.0f, 0.0f, HighPass, kRate));
            l.calculateParams(BiquadData(lowHz, -3.0f, 0.0f, LowPass, kRate));
            // Starts at 1 because the two calls multiply into it one after the other, giving high
            // times low.
            float expected = 1.0f;
            h.magnitudesForFrequencies(&frequencies[i], &expected, 1);
            l.magnitudesForFrequencies(&frequencies[i], &expected, 1);
            EXPECT_NEAR(magnitudes[i], expected, 1e-6f) << frequencies[i] << " Hz";
        }
    };

    TestAudio audio = noise(7);
    rig.runGroup(audio, 64);
    // One query takes up one band's change, so two changed bands give true twice before the first
    // false.
    EXPECT_TRUE(query());
    // The high-pass change was reported; the low-pass one is still pending.
    EXPECT_TRUE(query());
    expectProduct(200.0f, 3000.0f);
    EXPECT_FALSE(query()) << "nothing processed since";
    // A marker value no magnitude can have, so a query that writes nothing can be recognised.
    std::fill(magnitudes.begin(), magnitudes.end(), -1.0f);
    EXPECT_FALSE(query());
    EXPECT_EQ(magnitudes[0], -1.0f) << "untouched when unchanged";

    // One band moves on the audio thread: the next query redraws the whole array.
    rig.data.filterData[1].frequency.value = 3300.0f;
    // Only the low-pass changed, so a single true follows this time, not two. The samples
    // themselves play no part.
    rig.runGroup(audio, 64);
    EXPECT_TRUE(query());
    expectProduct(200.0f, 3300.0f);
    EXPECT_FALSE(query());
}

namespace
{
// The record is built here, at registration: filling its vector inside the call would allocate.
ExtremeInputCase groupCase(const char* name, std::vector<BiquadFilterType> types, int mode,
                           std::vector<BiquadFilterData> records)
{
    // Shared, so that copies of the returned function use one record and it outlives this call.
    auto data = std::make_shared<FilterGroupData>();
    data->filterData = std::move(records);
    return {name, [types, mode] { return std::make_shared<FilterGroup>(types, mode); },
            [data](ProcessBlock& block, BlockBus& bus, unsigned long n)
            {
                // Set first, because getDefaultChannelRange() is given this record.
                data->bus = bus;
                auto& group = static_cast<FilterGroup&>(block);
                group.processBlock(*data, n, group.getDefaultChannelRange(*data));
            }};
}
} // namespace

// Corners near both ends of the audible band, 20 Hz and 18 kHz.
VELTO_EXTREME_INPUT_CASE({groupCase("FilterGroup series high-pass, low-pass", {HighPass, LowPass},
                                    FilterGroup::Series,
                                    {settings(20.0f, -3.0f), settings(18000.0f, -3.0f)})});
VELTO_EXTREME_INPUT_CASE({groupCase("FilterGroup parallel peak, band-pass", {Peak, BandPass},
                                    FilterGroup::Parallel,
                                    {settings(500.0f, 6.0f, 12.0f), settings(5000.0f, 12.0f)})});
