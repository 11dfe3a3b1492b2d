/*
 * Compares four waveshapers with formulas worked out in double precision. A table pairs each
 * shaper's runner with its reference curve, and one test walks it over several settings and
 * parameter forms. The runner builds a new block per call, processes the audio in place and checks
 * that nothing was allocated. Further tests cover exact properties such as identity, odd symmetry
 * and fixed points, and the same shapers are registered for extreme inputs.
 */
#include "dsp/blocks/Exp.h"
#include "dsp/blocks/Pow.h"
#include "dsp/blocks/SigmoidCurve.h"
#include "dsp/blocks/TanH.h"
#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr unsigned long kN = 64;

// x from -1.5 to 1.5 over the block, mirrored on channel 1, so oddness shows across channels.
TestAudio shaperInput()
{
    TestAudio audio(2, kN);
    for (unsigned long i = 0; i < kN; ++i)
    {
        // Dividing by kN - 1 makes the last sample reach 1.5. With 64 points none falls on 0: the
        // two nearest are about -0.024 and 0.024.
        audio.data[0][i] = -1.5f + 3.0f * static_cast<float>(i) / (kN - 1);
        audio.data[1][i] = -audio.data[0][i];
    }
    return audio;
}

// Runs a shaper whose record holds `bus` and one parameter over both channels.
template <typename Block, typename Param>
TestAudio runShaper(TestParameter& p, Param Block::Data::*member, TestAudio audio = shaperInput())
{
    auto block = std::make_shared<Block>();
    BlockTestKit kit(block);
    typename Block::Data data;
    data.bus = audio.bus();
    p.bind(data.*member);
    const auto allocations = kit.runBlockCountingAllocations(kN,
                                                             [&] {
                                                                 block->processBlock(data, kN, {0, 1});
                                                             });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(kit.overBorrows(), 0u);
    return audio;
}

// Only the magnitude is raised to the power and the sign is put back, since a negative base with a
// fractional exponent gives NaN. Drive 0 means exponent 1; drive 0.9 means 0.145, which lifts
// small values strongly.
double powReference(double x, double drive)
{
    return std::copysign(std::pow(std::abs(x), 1.0 - 0.95 * drive), x);
}
// Negative drive counts as 0, so the setting -0.5 has the same k of 0.5 as drive 0. Dividing by
// the value at 1 is what makes the curve pass through 1.
double expReference(double x, double drive)
{
    const double k = 14.0 * std::max(drive, 0.0) + 0.5;
    return std::copysign((1.0 - std::exp(-k * std::abs(x))) / (1.0 - std::exp(-k)), x);
}
// A negative k flips the sign above and below the line, so drive -0.5 with k = -4.5 gives the
// curve of k = 4.5. Drive -0.05 would make this 0 / 0; no setting tested here reaches it.
double tanhReference(double x, double drive)
{
    const double k = 10.0 * drive + 0.5;
    return std::tanh(k * x) / std::tanh(k);
}
// At |x| = 1 the denominator equals c + 1 and cancels, so the ends stay put. With c = -0.5 and |x|
// = 1.5 it is -0.5 * 2 + 1 = 0, which is why the table limits this row to 1.
double sigmoidReference(double x, double c)
{
    return x * (c + 1.0) / (c * (2.0 * std::abs(x) - 1.0) + 1.0);
}

struct ShaperRow
{
    std::string name;
    std::function<TestAudio(TestParameter&)> run;
    std::function<double(double, double)> reference;
    double domain = 1.5; // largest |x| checked
};

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<ShaperRow>& shaperRows()
{
    static const std::vector<ShaperRow> rows = {
        {"Pow", [](TestParameter& p) { return runShaper<Pow>(p, &PowData::drive); }, powReference},
        {"Exp", [](TestParameter& p) { return runShaper<Exp>(p, &ExpData::drive); }, expReference},
        {"TanH", [](TestParameter& p) { return runShaper<TanH>(p, &TanHData::drive); }, tanhReference},
        {"SigmoidCurve",
         [](TestParameter& p) { return runShaper<SigmoidCurve>(p, &SigmoidCurveData::curve); },
         sigmoidReference, 1.0}, // beyond +-1 its denominator can reach 0
    };
    return rows;
}
} // namespace

// Every shaper against its formula, with the parameter as a constant, a shared buffer and
// per-channel buffers (a different setting per channel).
TEST(Shapers, FollowTheirCurveForEveryParameterForm)
{
    const TestAudio input = shaperInput();
    for (const auto& row : shaperRows())
    {
        SCOPED_TRACE(row.name);
        for (float setting : {0.0f, 0.3f, 0.9f, -0.5f})
        {
            SCOPED_TRACE(setting);
            // Half the setting goes to channel 1 in the per-channel form only, so a shaper that
            // used channel 0's buffer for both channels would fail there.
            const float other = setting * 0.5f;
            auto constant = TestParameter::constant(setting);
            auto shared = TestParameter::shared(std::vector<float>(kN, setting));
            auto perChannel =
                TestParameter::perChannel({std::vector<float>(kN, setting), std::vector<float>(kN, other)});
            const TestAudio outputs[] = {row.run(constant), row.run(shared), row.run(perChannel)};
            for (int form = 0; form < 3; ++form)
                for (unsigned long c = 0; c < 2; ++c)
                    for (unsigned long i = 0; i < kN; ++i)
                    {
                        const float s = (form == 2 && c == 1) ? other : setting;
                        const double x = input.data[c][i];
                        if (std::abs(x) > row.domain) continue;
                        const double expected = row.reference(x, s);
                        ASSERT_NEAR(outputs[form].data[c][i], expected,
                                    2e-6 * std::max(1.0, std::abs(expected)))
                            << "form " << form << " channel " << c << " x " << x;
                    }
        }
    }
}

TEST(Shapers, PowWithDriveZeroIsTheIdentity)
{
    auto drive = TestParameter::constant(0.0f);
    const auto out = runShaper<Pow>(drive, &PowData::drive);
    // Exact equality: an exponent of 1 has to give back each sample unchanged.
    EXPECT_EQ(out.data, shaperInput().data);
}

TEST(Shapers, ExpAndTanHAreOddAndMapPlusMinusOneToThemselves)
{
    // Only channel 0 gets the two end points; the check of odd symmetry uses the mirrored default
    // input instead.
    TestAudio ends(2, kN);
    ends.data[0][0] = 1.0f;
    ends.data[0][1] = -1.0f;
    for (float drive : {0.0f, 0.25f, 1.0f})
    {
        SCOPED_TRACE(drive);
        auto d = TestParameter::constant(drive);
        // Channel 1 carries the negated input, so exact equality with the sign flipped shows that
        // the curve is odd to the last bit.
        for (const auto& out : {runShaper<Exp>(d, &ExpData::drive), runShaper<TanH>(d, &TanHData::drive)})
            for (unsigned long i = 0; i < kN; ++i)
                EXPECT_EQ(out.data[0][i], -out.data[1][i]) << i;
        for (const auto& out :
             {runShaper<Exp>(d, &ExpData::drive, ends), runShaper<TanH>(d, &TanHData::drive, ends)})
        {
            EXPECT_NEAR(out.data[0][0], 1.0f, 1e-6f);
            EXPECT_NEAR(out.data[0][1], -1.0f, 1e-6f);
        }
    }
}

TEST(Shapers, SigmoidCurveIsIdentityAtZeroOrUnsetAndKeepsItsFixedPoints)
{
    const TestAudio input = shaperInput();
    // An unset parameter has to act like a curve of 0, with each sample passed through exactly.
    for (auto p : {TestParameter::constant(0.0f), TestParameter::shared(std::vector<float>(kN, 0.0f)),
                   TestParameter::unset()})
        EXPECT_EQ(runShaper<SigmoidCurve>(p, &SigmoidCurveData::curve).data, input.data);

    TestAudio fixed(2, kN);
    fixed.set(0, {0.0f, 1.0f, -1.0f, 0.5f});
    for (float c : {-0.9f, -0.5f, 0.5f, 0.9f})
    {
        auto p = TestParameter::constant(c);
        const auto out = runShaper<SigmoidCurve>(p, &SigmoidCurveData::curve, fixed);
        EXPECT_EQ(out.data[0][0], 0.0f);
        EXPECT_NEAR(out.data[0][1], 1.0f, 1e-6f);
        EXPECT_NEAR(out.data[0][2], -1.0f, 1e-6f);
        // At 0.5 the denominator is 1, so the result is 0.5 * (c + 1): 0.75 for c = 0.5 and 0.05
        // for c = -0.9.
        EXPECT_EQ(out.data[0][3] > 0.5f, c > 0.0f) << c; // c > 0 lifts the middle
    }
}

namespace
{
template <typename Block, typename Param>
ExtremeInputCase shaperCase(std::string name, Param Block::Data::*member, float setting)
{
    return {name, [] { return std::make_shared<Block>(); },
            [member, setting](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                typename Block::Data data;
                data.bus = bus;
                TestParameter::constant(setting).bind(data.*member);
                // The channel count comes from the block, and the range includes its last channel,
                // hence the minus one.
                static_cast<Block&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({shaperCase<Pow>("Pow", &PowData::drive, 0.7f)});
VELTO_EXTREME_INPUT_CASE({shaperCase<Exp>("Exp", &ExpData::drive, 0.7f)});
VELTO_EXTREME_INPUT_CASE({shaperCase<TanH>("TanH", &TanHData::drive, 0.7f)});
// With a positive curve of 0.5 the denominator is smallest at x = 0, where it is 0.5, so it cannot
// reach 0 for a finite input.
VELTO_EXTREME_INPUT_CASE({shaperCase<SigmoidCurve>("SigmoidCurve", &SigmoidCurveData::curve, 0.5f)});

// Channels driven by one drive buffer (the second takes the first's normalisers) play what separate buffers of the
// same drive play, to the bit; a drive that moves per sample.
TEST(Shapers, TanHChannelsSharingADriveBufferPlayWhatSeparateBuffersPlay)
{
    std::vector<float> drive(kN);
    // Runs from 0 to 0.9, so the normaliser differs from sample to sample and one taken from the
    // wrong position would show.
    for (unsigned long i = 0; i < kN; ++i)
        drive[i] = 0.9f * static_cast<float>(i) / (kN - 1);
    auto shared = TestParameter::shared(drive);
    auto perChannel = TestParameter::perChannel({drive, drive});
    const TestAudio one = runShaper<TanH>(shared, &TanHData::drive);
    const TestAudio apart = runShaper<TanH>(perChannel, &TanHData::drive);
    for (unsigned long c = 0; c < 2; ++c)
        for (unsigned long i = 0; i < kN; ++i)
            ASSERT_EQ(one.data[c][i], apart.data[c][i]) << "channel " << c << " at " << i;
}
