/*
 * Checks a frequency shifter from its filter coefficients up to whole signals. The first test
 * evaluates the coefficients by formula without running a block. The sine and sweep tests go
 * through shift(), which feeds a fresh shifter block after block and joins the output, then they
 * measure tones or compare runs. Carriers and filter histories carry over between calls, so the
 * blocks of one signal have to run in time order on one instance. The last test calls processBlock
 * itself to compare ways of grouping channels.
 */
#include "dsp/blocks/FrequencyShifter.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr double kPi = std::numbers::pi;

// Runs a shifter over `input` on both channels in blocks of `blockSize`; returns channel 0.
std::vector<float> shift(const std::vector<float>& input, TestParameter frequency, unsigned long blockSize,
                         float rate = 48000.0f, std::vector<float>* second = nullptr)
{
    auto shifter = std::make_shared<FrequencyShifter>();
    BlockTestKit kit(shifter, 2, rate);
    TestAudio audio(2);
    std::vector<float> out;
    for (unsigned long at = 0; at < input.size(); at += blockSize)
    {
        // The last block takes what is left: 8192 samples in blocks of 37 give 221 full blocks and
        // one of 15.
        const unsigned long n = std::min(blockSize, input.size() - at);
        audio.set(0, {input.begin() + at, input.begin() + at + n});
        audio.set(1, {input.begin() + at, input.begin() + at + n});
        FrequencyShifterData data;
        data.bus = audio.bus();
        // The position goes into the bind so that a per-sample frequency continues where the
        // previous block stopped instead of replaying its start.
        frequency.bind(data.frequency, at);
        kit.runBlock(n, [&] { shifter->processBlock(data, n, {0, 1}); });
        // The block works in place, so the result is read from the buffers that carried the input.
        out.insert(out.end(), audio.channel(0), audio.channel(0) + n);
        if (second != nullptr) second->insert(second->end(), audio.channel(1), audio.channel(1) + n);
    }
    EXPECT_EQ(kit.overBorrows(), 0u);
    return out;
}

// Evaluates one second-order section at w radians per sample. k holds three feedforward and then
// two feedback coefficients, with the leading denominator term fixed at 1. The feedback terms are
// added in the denominator, so a recurrence using them subtracts past outputs. At w = 0 the result
// is (k0 + k1 + k2) / (1 + k3 + k4).
std::complex<double> response(const float* k, double w)
{
    const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
    return (double(k[0]) + double(k[1]) * z1 + double(k[2]) * z2) /
           (1.0 + double(k[3]) * z1 + double(k[4]) * z2);
}
} // namespace

TEST(FrequencyShifter, PathsAreInQuadratureFrom100HzTo10kHz)
{
    const auto& k = FrequencyShifter::kCoefficients;
    // The same coefficients serve both rates, so a frequency lands on a different w: 100 Hz is
    // 0.0142 at 44100 and 0.0131 at 48000.
    for (double rate : {44100.0, 48000.0})
    {
        double worst = 0.0, worstAt = 0.0;
        for (double f = 100.0; f <= 10000.0; f += 1.0)
        {
            const double w = 2.0 * kPi * f / rate;
            // Sections in series multiply their responses; sections 0 and 1 form one path, 2 and 3
            // the other.
            const auto inPhase = response(k[0], w) * response(k[1], w);
            const auto quadrature = response(k[2], w) * response(k[3], w);
            // The angle of the ratio is the phase difference itself, so neither path needs
            // unwrapping. Swapped paths would read about -90 and fail.
            const double lead = std::arg(inPhase / quadrature) * 180.0 / kPi;
            const double error = std::fabs(lead - 90.0);
            if (error > worst)
            {
                worst = error;
                worstAt = f;
            }
        }
        EXPECT_LE(worst, 1.0) << "at " << worstAt << " Hz, rate " << rate;
    }
}

TEST(FrequencyShifter, ShiftsASineUpOrDownWithoutItsMirror)
{
    const struct
    {
        float shiftHz;
        double wanted, mirror;
    } rows[] = {{100.0f, 1100.0, 900.0}, {-100.0f, 900.0, 1100.0}};
    for (const auto& r : rows)
    {
        // One second lets the filters settle before the 4800 samples that are measured.
        const auto input = sine(1000.0, 48000.0, 48000 + 4800);
        const auto out = shift(input, TestParameter::constant(r.shiftHz), 480);
        // 4800 samples hold whole periods of both 900 and 1100 Hz.
        const float* settled = out.data() + 48000;
        const auto wanted = measureTone(settled, 4800, r.wanted, 48000.0);
        const auto mirror = measureTone(settled, 4800, r.mirror, 48000.0);
        EXPECT_NEAR(wanted.amplitude, 1.0, 0.005) << r.shiftHz;
        // -45 dB is a ratio of 0.0056. With equal path gains a phase error e leaves a mirror of
        // tan(e / 2), so this asks for less than about 0.65 degrees at 1000 Hz, tighter than the
        // one degree allowed over the band.
        EXPECT_LT(20.0 * std::log10(mirror.amplitude / wanted.amplitude), -45.0) << r.shiftHz;
    }
}

TEST(FrequencyShifter, ZeroShiftKeepsTheMagnitudeSpectrumAndChannelsAgree)
{
    const auto input = sine(440.0, 48000.0, 9600, 0.5);
    std::vector<float> second;
    const auto out = shift(input, TestParameter::constant(0.0f), 4096, 48000.0f, &second);
    // Only the amplitude is compared, because the filters may still turn the phase at zero shift.
    // 4800 samples hold 44 whole periods of 440 Hz.
    EXPECT_NEAR(measureTone(out.data() + 4800, 4800, 440.0, 48000.0).amplitude, 0.5, 0.0025);
    EXPECT_EQ(out, second) << "two channels with the same input stay identical";
}

TEST(FrequencyShifter, ModulatedShiftIsTheSameWhateverTheBlockSize)
{
    // A shift swept from -300 to 300 Hz: the carriers must run on across blocks without a jump.
    const auto input = sine(2000.0, 48000.0, 8192);
    const auto sweep = ramp(8192, -300.0f, 600.0f / 8192.0f);
    const auto whole = shift(input, TestParameter::shared(sweep), 4096);
    const auto chunked = shift(input, TestParameter::shared(sweep), 64);
    const auto odd = shift(input, TestParameter::shared(sweep), 37);
    for (std::size_t i = 0; i < whole.size(); ++i)
    {
        // The tolerance leaves room for rounding that differs with the block split; a carrier that
        // restarted or jumped at a block edge would exceed it.
        ASSERT_NEAR(chunked[i], whole[i], 2e-4) << i;
        ASSERT_NEAR(odd[i], whole[i], 2e-4) << i;
    }
}

TEST(FrequencyShifter, ClearingAChannelBeyondTheCountThrows)
{
    auto shifter = std::make_shared<FrequencyShifter>();
    BlockTestKit kit(shifter);
    EXPECT_NO_THROW(shifter->clearBlock(1));
    EXPECT_THROW(shifter->clearBlock(5), std::out_of_range);
}

VELTO_EXTREME_INPUT_CASE({"FrequencyShifter", [] { return std::make_shared<FrequencyShifter>(); },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              FrequencyShifterData data;
                              data.bus = bus;
                              data.frequency.value = 250.0f;
                              data.frequency.isSet = true;
                              // The cast holds because the factory above makes a FrequencyShifter.
                              // The braces give the first and last channel, both included.
                              static_cast<FrequencyShifter&>(b).processBlock(data, n, {0, 1});
                          }});

TEST(FrequencyShifter, ChannelsInLanesPlayWhatEachChannelPlaysAlone)
{
    // A call over all channels runs them two at a time, both paths of both in four lanes; each channel must
    // come out as a call over that channel alone leaves it: an odd channel, two channels on one buffer (one
    // after the other) and blocks longer than half the work buffer (one channel at a time) included.
    const struct
    {
        const char* name;
        unsigned long channels;
        bool sharedBuffer;
        unsigned long block;
    } rows[] = {
        {"stereo", 2, false, 512},
        {"stereo, odd blocks", 2, false, 37},
        {"three channels", 3, false, 256},
        {"two channels on one buffer", 2, true, 128},
        {"stereo, long blocks", 2, false, 3000},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto together = std::make_shared<FrequencyShifter>(), alone = std::make_shared<FrequencyShifter>();
        BlockTestKit togetherKit(together, row.channels), aloneKit(alone, row.channels);
        const unsigned long length = 4 * row.block;
        std::vector<std::vector<float>> input(row.channels);
        for (unsigned long c = 0; c < row.channels; ++c)
            input[c] = sine(300.0 * static_cast<double>(c + 1), 48000.0, static_cast<int>(length), 0.5);
        // A large value drives the histories where clearBadStateValue judges them.
        input[0][20] = 1e30f;
        // Sample 20 lies inside the first block even at 37 samples, so the histories it disturbs
        // are carried into three more blocks.
        auto playedTogether = input, playedAlone = input;
        std::vector<float*> togetherPointers(row.channels), alonePointers(row.channels);
        for (unsigned long c = 0; c < row.channels; ++c)
        {
            // With a shared buffer both channels point at buffer 0, so channel 1 processes what
            // channel 0 has just written, and buffer 1 stays as it was.
            const unsigned long source = row.sharedBuffer ? 0 : c;
            togetherPointers[c] = playedTogether[source].data();
            alonePointers[c] = playedAlone[source].data();
        }
        FrequencyShifterData togetherData, aloneData;
        for (auto* data : {&togetherData, &aloneData})
        {
            data->frequency.value = 150.0f;
            data->frequency.isSet = true;
        }
        togetherData.bus.channelBuffers = togetherPointers.data();
        aloneData.bus.channelBuffers = alonePointers.data();
        for (unsigned long p = 0; p < length; p += row.block)
        {
            // The pointers stay at the buffer starts; only the offset moves from block to block.
            togetherData.bus.offset = aloneData.bus.offset = p;
            togetherKit.runBlock(row.block,
                                 [&] { together->processBlock(togetherData, row.block, {0, row.channels - 1, false}); });
            // The single-channel calls share one runBlock, in rising channel order, so they cover
            // the same stretch of time as the joint call and keep the order a shared buffer
            // depends on.
            aloneKit.runBlock(row.block,
                              [&]
                              {
                                  for (unsigned long c = 0; c < row.channels; ++c)
                                      alone->processBlock(aloneData, row.block, {c, c, false});
                              });
        }
        // Equality is exact, and a NaN on both sides would also fail, since NaN never equals
        // itself.
        EXPECT_EQ(playedTogether, playedAlone);
        // Guards against both runs agreeing merely because neither changed anything.
        EXPECT_NE(playedTogether, input);
    }
}
