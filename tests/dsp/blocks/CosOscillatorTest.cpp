/*
 * Checks the cosine oscillator and the ring modulator against std::cos and std::sin at 48 kHz. A
 * kit runs each block, whose data struct carries the bus, the frequency and, for the oscillator, a
 * phase shift. Samples are compared across successive blocks of one instance, so phase has to
 * carry over from call to call. The two cases at the end hand both processors to the shared
 * extreme-input check.
 */
#include "dsp/blocks/CosOscillator.h"
#include "dsp/blocks/RingModulator.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

TEST(CosOscillator, IsTheCosineOfItsPhaseAndAQuarterShiftGivesTheSine)
{
    auto cosine = std::make_shared<CosOscillator>();
    auto sine = std::make_shared<CosOscillator>();
    BlockTestKit cosKit(cosine), sinKit(sine);
    TestAudio c(2), s(2);
    for (int block = 0; block < 3; ++block)
    {
        CosOscillatorData data;
        data.bus = c.bus();
        data.frequency.value = 1000.0f;
        cosKit.runBlock(480, [&] { cosine->processBlock(data, 480, {0, 1}); });
        data.bus = s.bus();
        // The shift counts in cycles: cos(2π(x - 0.25)) = sin(2πx).
        data.phaseShift.value = -0.25f;
        data.phaseShift.isSet = true;
        sinKit.runBlock(480, [&] { sine->processBlock(data, 480, {0, 1}); });
        for (unsigned long i = 0; i < 480; ++i)
        {
            const double t = 2.0 * std::numbers::pi * 1000.0 * (block * 480 + i) / 48000.0;
            ASSERT_NEAR(c.channel(0)[i], std::cos(t), 1e-5) << block << " " << i;
            ASSERT_NEAR(s.channel(1)[i], std::sin(t), 1e-5) << block << " " << i;
        }
    }
}

TEST(RingModulator, DcTimesCarrierIsTheCarrier)
{
    auto ring = std::make_shared<RingModulator>();
    BlockTestKit kit(ring);
    TestAudio audio(2);
    for (int block = 0; block < 4; ++block)
    {
        // The modulator works in place, so the bus holds the last block's carrier by now. Without
        // refilling it with ones, the next block would give a product of two carriers.
        audio.fill(1.0f);
        RingModulatorData data;
        data.bus = audio.bus();
        data.frequency.value = 1000.0f;
        data.frequency.isSet = true;
        kit.runBlock(1000, [&] { ring->processBlock(data, 1000, {0, 1}); });
        // A 1000 Hz period is 48 samples, so 1000 samples end 40 samples into a period. The second
        // block matches only if the phase continues from there.
        for (unsigned long c : {0ul, 1ul})
            for (unsigned long i = 0; i < 1000; ++i)
                ASSERT_NEAR(audio.channel(c)[i], std::cos(2.0 * std::numbers::pi * (block * 1000 + i) / 48.0),
                            1e-4);
    }
    EXPECT_EQ(kit.overBorrows(), 0u);
}

TEST(RingModulator, ModulatesOnlyTheRangeAndOnASingleBufferBus)
{
    auto ring = std::make_shared<RingModulator>();
    BlockTestKit kit(ring);
    TestAudio audio(2, kPoolBufferSize, 2.0f);
    RingModulatorData data;
    // The bus exposes channel 1 alone, so the range {0, 0} addresses that buffer as index 0.
    data.bus = audio.singleBus(1);
    // A quarter of the sample rate steps the carrier through 1, 0, -1, 0, so sample 2 turns 2 into
    // -2.
    data.frequency.value = 12000.0f;
    kit.runBlock(4, [&] { ring->processBlock(data, 4, {0, 0}); });
    EXPECT_NEAR(audio.channel(1)[0], 2.0f, 1e-6);
    EXPECT_NEAR(audio.channel(1)[2], -2.0f, 1e-6);
    // Compared exactly, because a channel outside the bus must stay untouched.
    EXPECT_EQ(audio.channel(0)[2], 2.0f);
}

VELTO_EXTREME_INPUT_CASE({"CosOscillator", [] { return std::make_shared<CosOscillator>(); },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              // The input is the per-sample frequency and is overwritten by the carrier.
                              CosOscillatorData data;
                              data.bus = bus;
                              // Frequency and output share memory, so each frequency sample must
                              // be read before the carrier is stored over it.
                              data.frequency.channelBuffers = bus.channelBuffers;
                              data.frequency.isSet = true;
                              static_cast<CosOscillator&>(b).processBlock(data, n, {0, 1});
                          }});
VELTO_EXTREME_INPUT_CASE({"RingModulator", [] { return std::make_shared<RingModulator>(); },
                          [](ProcessBlock& b, BlockBus& bus, unsigned long n)
                          {
                              RingModulatorData data;
                              data.bus = bus;
                              // The frequency stays ordinary here; the extreme values arrive only
                              // as the signal being multiplied.
                              data.frequency.value = 440.0f;
                              data.frequency.isSet = true;
                              static_cast<RingModulator&>(b).processBlock(data, n, {0, 1});
                          }});
