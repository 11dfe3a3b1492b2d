#include "dsp/blocks/FilterGroup.h"

#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr float kRate = 48000.0f;

BiquadFilterData settings(float frequency, float resonance = 0.0f, float gain = 0.0f)
{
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
        data.filterData = {settings(200.0f, 3.0f), settings(3000.0f, -3.0f)};
    }

    void runGroup(TestAudio& audio, unsigned long n, Range<unsigned long> range = {0, 1, false})
    {
        data.bus = audio.bus();
        length = n;
        channels = range;
        kit.runBlock(n, body);
    }

    void runAlone(BiquadFilter& filter, BiquadFilterData record, TestAudio& audio, unsigned long n)
    {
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
    const std::function<void()> body = [this] { group->processBlock(data, length, channels); };
};

// Made afresh for every copy needed: a copied TestAudio still points at the original's samples.
TestAudio noise(std::uint32_t seed)
{
    TestAudio audio(2);
    audio.set(0, uniformNoise(kPoolBufferSize, seed));
    audio.set(1, uniformNoise(kPoolBufferSize, seed + 1));
    return audio;
}
} // namespace

TEST(FilterGroup, SeriesIsSampleExactAgainstTwoFiltersInARow)
{
    GroupRig rig;
    for (std::uint32_t block = 0; block < 4; ++block)
    {
        TestAudio grouped = noise(block);
        TestAudio alone = noise(block);
        rig.runGroup(grouped, 512);
        rig.runAlone(*rig.high, rig.data.filterData[0], alone, 512);
        rig.runAlone(*rig.low, rig.data.filterData[1], alone, 512);
        ASSERT_EQ(grouped.data, alone.data) << "block " << block;
    }
}

TEST(FilterGroup, ParallelIsTheMeanOfTheFilteredCopies)
{
    GroupRig rig(FilterGroup::Parallel);
    for (std::uint32_t block = 0; block < 3; ++block)
    {
        TestAudio grouped = noise(10 + block);
        TestAudio highOut = noise(10 + block);
        TestAudio lowOut = noise(10 + block);
        AllocationGuard guard;
        rig.runGroup(grouped, 512);
        EXPECT_EQ(guard.count(), 0u);
        rig.runAlone(*rig.high, rig.data.filterData[0], highOut, 512);
        rig.runAlone(*rig.low, rig.data.filterData[1], lowOut, 512);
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
    EXPECT_EQ(rig.group->getType(5), AllPass);
    EXPECT_TRUE(rig.group->getFilters()[0]->isInGroup());
    EXPECT_FALSE(rig.group->isInGroup());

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
            float expected = 1.0f;
            h.magnitudesForFrequencies(&frequencies[i], &expected, 1);
            l.magnitudesForFrequencies(&frequencies[i], &expected, 1);
            EXPECT_NEAR(magnitudes[i], expected, 1e-6f) << frequencies[i] << " Hz";
        }
    };

    TestAudio audio = noise(7);
    rig.runGroup(audio, 64);
    EXPECT_TRUE(query());
    // The high-pass change was reported; the low-pass one is still pending.
    EXPECT_TRUE(query());
    expectProduct(200.0f, 3000.0f);
    EXPECT_FALSE(query()) << "nothing processed since";
    std::fill(magnitudes.begin(), magnitudes.end(), -1.0f);
    EXPECT_FALSE(query());
    EXPECT_EQ(magnitudes[0], -1.0f) << "untouched when unchanged";

    // One band moves on the audio thread: the next query redraws the whole array.
    rig.data.filterData[1].frequency.value = 3300.0f;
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
    auto data = std::make_shared<FilterGroupData>();
    data->filterData = std::move(records);
    return {name, [types, mode] { return std::make_shared<FilterGroup>(types, mode); },
            [data](ProcessBlock& block, BlockBus& bus, unsigned long n)
            {
                data->bus = bus;
                auto& group = static_cast<FilterGroup&>(block);
                group.processBlock(*data, n, group.getDefaultChannelRange(*data));
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({groupCase("FilterGroup series high-pass, low-pass", {HighPass, LowPass},
                                    FilterGroup::Series,
                                    {settings(20.0f, -3.0f), settings(18000.0f, -3.0f)})});
VELTO_EXTREME_INPUT_CASE({groupCase("FilterGroup parallel peak, band-pass", {Peak, BandPass},
                                    FilterGroup::Parallel,
                                    {settings(500.0f, 6.0f, 12.0f), settings(5000.0f, 12.0f)})});
