/*
 * Tests the test helpers themselves, so that a failure elsewhere can be put down to the block and
 * not to its tools. A block with freely chosen declared and borrowed counts checks the pool
 * accounting; the rest compares parameters, tone measurement, generators and the single-channel
 * bus with values worked out by hand.
 */
#include "support/BlockTestKit.h"

#include "dsp/framework/BlockDataWithInOut.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/WorkBuf.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// Declares `declared` single buffers and borrows `borrowed` at once.
class Borrower : public DSP::ProcessBlockTemplate<DSP::BlockDataWithInOut>
{
public:
    Borrower(unsigned long d, unsigned long b) : declared(d), borrowed(b) {}
    DSP::WorkBufCount requiredWorkBufCount() const override { return {declared, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    void processBlock(DSP::BlockDataWithInOut&, unsigned long, Range<unsigned long>) override
    {
        // The loans are kept in a vector so that they are all outstanding at the same time;
        // borrowing and returning one by one would never need more than one buffer.
        std::vector<std::unique_ptr<DSP::WorkBuf<float>>> loans;
        loans.reserve(borrowed);
        for (unsigned long i = 0; i < borrowed; ++i)
            loans.push_back(std::make_unique<DSP::WorkBuf<float>>(this));
        // Returns the buffers in reverse order of borrowing, an order that the vector's own
        // destructor does not promise.
        while (!loans.empty())
            loans.pop_back();
    }
    unsigned long declared, borrowed;
};
} // namespace

TEST(BlockTestKit, PoolIsSizedExactlySoAnUnderDeclarationShows)
{
    const struct
    {
        // `over` is the part of `borrowed` that exceeds `declared`, or 0: one declared and two
        // borrowed gives 1, while two declared and one borrowed gives 0.
        unsigned long declared, borrowed, over;
    } rows[] = {{2, 2, 0}, {2, 1, 0}, {1, 2, 1}, {0, 1, 1}};
    for (const auto& r : rows)
    {
        BlockTestKit kit(std::make_shared<Borrower>(r.declared, r.borrowed));
        DSP::BlockDataWithInOut data;
        kit.runBlock(16, [&] { static_cast<Borrower&>(*kit.block).processBlock(data, 16, {0, 1}); });
        EXPECT_EQ(kit.overBorrows(), r.over) << r.declared << " declared, " << r.borrowed << " borrowed";
    }
}

TEST(BlockTestKit, ParametersBindAsConstantSharedOrPerChannel)
{
    auto unset = TestParameter::unset().make<DSP::Requirement::Optional>();
    EXPECT_FALSE(unset.isSet);
    EXPECT_TRUE(unset.isConstant());

    auto constant = TestParameter::constant(-3.0f).make();
    EXPECT_TRUE(constant.isSet);
    EXPECT_TRUE(constant.isConstant());
    EXPECT_EQ(constant.value, -3.0f);

    auto sharedValues = TestParameter::shared(ramp(8, 0.0f, 1.0f));
    auto shared = sharedValues.make(3);
    EXPECT_EQ(shared.value, 3.0f);
    // The ramp is 0, 1, 2 and so on, so offset 3 starts at 3. Both channels read the same buffer,
    // hence index 1 of channel 1 is 4.
    EXPECT_EQ(shared.channelData(0)[0], 3.0f);
    EXPECT_EQ(shared.channelData(1)[1], 4.0f);

    auto perChannelValues = TestParameter::perChannel({ramp(8, 0.0f, 1.0f), ramp(8, 10.0f, 1.0f)});
    // Moved before make() to show that binding takes its pointers from the object that now holds
    // the samples.
    auto moved = std::move(perChannelValues);
    auto perChannel = moved.make(2);
    EXPECT_EQ(perChannel.value, 2.0f);
    EXPECT_EQ(perChannel.channelData(0)[0], 2.0f);
    // Offset 2 applies to each channel's own buffer: 10 + 2 = 12.
    EXPECT_EQ(perChannel.channelData(1)[0], 12.0f);
}

TEST(BlockTestKit, ToneProbeReadsAmplitudeAndPhase)
{
    const double rate = 48000.0;
    for (double phase : {0.0, 0.7, -2.5, std::numbers::pi})
    {
        // 1 kHz fills 480 samples with ten whole periods.
        const auto x = sine(1000.0, rate, 480, 0.3, phase);
        const Tone t = measureTone(x.data(), x.size(), 1000.0, rate);
        EXPECT_NEAR(t.amplitude, 0.3, 1e-6);
        EXPECT_NEAR(phaseDifference(t.phase, phase), 0.0, 1e-5);
        // Another whole-period frequency is orthogonal.
        EXPECT_NEAR(measureTone(x.data(), x.size(), 2000.0, rate).amplitude, 0.0, 1e-6);
    }
    // 3 - (-3) = 6 lies above pi, so one full turn comes off, leaving about -0.283.
    EXPECT_NEAR(phaseDifference(3.0, -3.0), 6.0 - 2.0 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(phaseDifference(std::numbers::pi, -std::numbers::pi), 0.0, 1e-12);
}

TEST(BlockTestKit, GeneratorsAndSingleBus)
{
    EXPECT_EQ(impulse(4, 2), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(step(4, 1, 0.5f, 2.0f), (std::vector<float>{0.5f, 2, 2, 2}));
    EXPECT_EQ(uniformNoise(16, 7), uniformNoise(16, 7));
    TestAudio audio(2, 8);
    audio.set(1, {1, 2, 3});
    auto bus = audio.singleBus(1, 1);
    EXPECT_EQ(bus.channelBuffers, nullptr);
    // The bus has one channel, so its channel 0 is channel 1 of the audio; offset 1 skips the
    // first of 1, 2, 3.
    EXPECT_EQ(bus.channelData(0)[0], 2.0f);
}
