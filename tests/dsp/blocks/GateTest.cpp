#include "dsp/blocks/Gate.h"

#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
constexpr float kRate = 48000.0f;

// The callers' settings: no hysteresis, closed at -90 dB, no look-ahead.
struct GateRig
{
    explicit GateRig(bool envelopeOnly, unsigned long channels = 2)
        : gate(std::make_shared<Gate>(envelopeOnly)), kit(gate, channels, kRate)
    {
        data.threshold.value = -40.0f;
        data.attack.value = 10.0f;
        data.release.value = 100.0f;
        data.hysteresis.value = 0.0f;
        data.closedGain.value = -90.0f;
    }

    // The gate on `in` (level) and `out`, over the range.
    void run(BlockBus in, BlockBus out, unsigned long n, Range<unsigned long> range = {0, 1, false})
    {
        data.input = in;
        data.output = out;
        EXPECT_EQ(kit.runBlockCountingAllocations(n, [&] { gate->processBlock(data, n, range); }), 0u);
    }

    // Envelope-only gate fed one mono signal; returns the gain curve.
    std::vector<float> curve(std::vector<float> x)
    {
        std::vector<float> out(x.size());
        BlockBus in, o;
        in.buffer = x.data();
        o.buffer = out.data();
        run(in, o, x.size(), {0, 0, false});
        return out;
    }

    std::shared_ptr<Gate> gate;
    BlockTestKit kit;
    GateData data;
};
} // namespace

TEST(Gate, OpensAndClosesInStraightLinesThatLandExactly)
{
    GateRig rig(true);
    EXPECT_EQ(rig.curve(std::vector<float>(256, 0.0f)), std::vector<float>(256, 0.0f))
        << "silence stays shut";

    const auto opening = rig.curve(std::vector<float>(600, 0.1f)); // -20 dB
    const float up = 1000.0f / (10.0f * kRate);
    for (unsigned long k = 0; k < 470; ++k)
        ASSERT_NEAR(opening[k], (k + 1) * up, 1e-5f) << k;
    // The last step lands on 1 exactly, at the 480th sample at the latest, and never overshoots.
    unsigned long reached = 0;
    while (opening[reached] != 1.0f)
        ++reached;
    EXPECT_LE(reached, 480u);
    EXPECT_GE(reached, 478u);
    for (float g : opening)
        ASSERT_LE(g, 1.0f);
    EXPECT_EQ(rig.gate->getGain(), 1.0f);

    auto closing = rig.curve(std::vector<float>(2500, 0.0f));
    const auto more = rig.curve(std::vector<float>(2500, 0.0f));
    closing.insert(closing.end(), more.begin(), more.end());
    const float down = 1000.0f / (100.0f * kRate);
    for (unsigned long k = 0; k < 4700; ++k)
        ASSERT_NEAR(closing[k], 1.0f - (k + 1) * down, 1e-4f) << k;
    unsigned long zero = 0;
    while (closing[zero] != 0.0f)
        ++zero;
    EXPECT_GT(closing[zero - 1], 0.0f);
    EXPECT_LE(closing[zero - 1] - down, Gate::kZeroThreshold) << "zero once no more than 0.00005";
    for (unsigned long k = zero; k < closing.size(); ++k)
        ASSERT_EQ(closing[k], 0.0f) << k;
    EXPECT_TRUE(rig.gate->isClosed());
}

TEST(Gate, ThresholdAndHysteresis)
{
    const float atThreshold = std::pow(10.0f, -40.0f / 20.0f);
    struct Row
    {
        const char* name;
        float hysteresis;
        float startLevel; // settles the state first
        float level;
        bool closedAfter;
    };
    const float loud = 0.1f, quiet = 0.001f;
    const float plus3 = std::pow(10.0f, -37.0f / 20.0f), plus9 = std::pow(10.0f, -31.0f / 20.0f);
    const Row rows[] = {
        {"open stays open at the threshold", 0.0f, loud, atThreshold, false},
        {"closed stays closed at the threshold", 0.0f, quiet, atThreshold, true},
        {"no hysteresis: opens just above", 0.0f, quiet, plus3, false},
        {"hysteresis -6: 3 dB above is not enough to open", -6.0f, quiet, plus3, true},
        {"hysteresis -6: 9 dB above opens", -6.0f, quiet, plus9, false},
        {"hysteresis -6: an open gate stays open between", -6.0f, loud, plus3, false},
        {"hysteresis -6: closes below the threshold", -6.0f, loud, quiet, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        GateRig rig(true);
        rig.data.hysteresis.value = row.hysteresis;
        rig.curve(std::vector<float>(64, row.startLevel));
        rig.curve(std::vector<float>(64, row.level));
        EXPECT_EQ(rig.gate->isClosed(), row.closedAfter);
    }
}

TEST(Gate, StereoIsLinkedAndTheEnvelopeGoesToEveryChannel)
{
    // Gating: signal only on the right, above the threshold: both channels open.
    GateRig effect(false);
    TestAudio audio(2);
    audio.set(0, std::vector<float>(1000, 0.001f));
    audio.set(1, std::vector<float>(1000, 0.1f));
    effect.run(audio.bus(), audio.bus(), 1000);
    EXPECT_NEAR(audio.data[0][999], 0.001f, 1e-7f);
    EXPECT_NEAR(audio.data[1][999], 0.1f, 1e-7f);
    EXPECT_NEAR(audio.data[0][99], 0.001f * 100.0f / 480.0f, 1e-7f);

    // Envelope only: the input is left alone, both outputs carry the curve.
    GateRig envelope(true);
    TestAudio in(2), out(2, kPoolBufferSize, -1.0f);
    in.set(1, std::vector<float>(300, 0.1f));
    const auto before = in.data;
    envelope.run(in.bus(), out.bus(), 300);
    EXPECT_EQ(in.data, before);
    EXPECT_EQ(out.data[0], out.data[1]);
    EXPECT_NEAR(out.data[0][299], 300.0f / 480.0f, 1e-4f);
}

TEST(Gate, PerChannelCallsOverTheSameTimeBehaveAsIndependentGates)
{
    // The feedback chain runs the gate on one channel at a time, with a single-buffer bus.
    GateRig shared(false);
    GateRig left(false, 1), right(false, 1);
    TestAudio a(2), b(2);
    for (std::uint32_t block = 0; block < 40; ++block)
    {
        // Left loud while right is quiet, then the other way round.
        const bool first = block < 20;
        const auto l = uniformNoise(64, block, first ? -0.5f : -0.002f, first ? 0.5f : 0.002f);
        const auto r = uniformNoise(64, 50 + block, first ? -0.002f : -0.5f, first ? 0.002f : 0.5f);
        a.set(0, l);
        a.set(1, r);
        b.set(0, l);
        b.set(1, r);
        shared.run(a.singleBus(0), a.singleBus(0), 64, {0, 0, false});
        shared.run(a.singleBus(1), a.singleBus(1), 64, {1, 1, false});
        left.run(b.singleBus(0), b.singleBus(0), 64, {0, 0, false});
        right.run(b.singleBus(1), b.singleBus(1), 64, {0, 0, false});
        ASSERT_EQ(a.data[0], b.data[0]) << "block " << block;
        ASSERT_EQ(a.data[1], b.data[1]) << "block " << block;
        ASSERT_EQ(shared.gate->getGain(), left.gate->getGain()) << "the display shows channel 0";
        ASSERT_EQ(shared.gate->getGain(1), right.gate->getGain());
    }

    // Clearing leaves the states as they are.
    const float g0 = shared.gate->getGain(0), g1 = shared.gate->getGain(1);
    shared.gate->clear();
    EXPECT_EQ(shared.gate->getGain(0), g0);
    EXPECT_EQ(shared.gate->getGain(1), g1);
}

TEST(Gate, PerChannelParametersAreReadForTheStateChannel)
{
    // A stereo-modulated threshold: channel 1's call reads channel 1's buffer.
    GateRig rig(false);
    std::vector<float> low(kPoolBufferSize, -60.0f), high(kPoolBufferSize, -10.0f);
    float* thresholds[] = {low.data(), high.data()};
    rig.data.threshold.channelBuffers = thresholds;
    TestAudio audio(2);
    audio.set(0, std::vector<float>(64, 0.1f));
    audio.set(1, std::vector<float>(64, 0.1f));
    rig.run(audio.singleBus(0), audio.singleBus(0), 64, {0, 0, false});
    rig.run(audio.singleBus(1), audio.singleBus(1), 64, {1, 1, false});
    EXPECT_FALSE(rig.gate->isClosed(0));
    EXPECT_TRUE(rig.gate->isClosed(1));
}

TEST(Gate, LookAheadDelaysTheGatedAudio)
{
    GateRig rig(false, 1);
    rig.data.attack.value = 0.0f;
    rig.data.lookahead = 3;
    TestAudio audio(1);
    audio.set(0, {0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.1f});
    rig.run(audio.bus(), audio.bus(), 6, {0, 0, false});
    EXPECT_EQ(std::vector<float>(audio.data[0].begin(), audio.data[0].begin() + 6),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 0.5f, 0.4f, 0.3f}));
}

namespace
{
ExtremeInputCase gateCase(const char* name, bool envelopeOnly)
{
    return {name, [envelopeOnly] { return std::make_shared<Gate>(envelopeOnly); },
            [](ProcessBlock& block, BlockBus& bus, unsigned long n)
            {
                GateData data;
                data.input = bus;
                data.output = bus;
                data.threshold.value = -40.0f;
                data.attack.value = 1.0f;
                data.release.value = 50.0f;
                data.closedGain.value = -90.0f;
                static_cast<Gate&>(block).processBlock(data, n, {0, 1, false});
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({gateCase("Gate", false)});
VELTO_EXTREME_INPUT_CASE({gateCase("Gate envelope only", true)});

// Blocks in which the gate holds its state and gain (open at 1, or closed at its closed gain) take a
// short way; what they play must not depend on where the blocks fall: sample by sample, in short and
// in long blocks the gated audio is the same, and an open gate passes the audio as it is.
TEST(Gate, HeldBlocksPlayWhatSampleBySampleCallsPlay)
{
    // Noise of magnitudes 0.4 to 0.5: loud, -60 dB, loud.
    std::vector<float> signal = uniformNoise(16000, 5);
    for (unsigned long k = 0; k < signal.size(); ++k)
        signal[k] = std::copysign(0.4f + 0.1f * std::fabs(signal[k]), signal[k]) *
                    ((k >= 4000 && k < 12000) ? 0.001f : 1.0f);
    auto gated = [&](unsigned long chunk)
    {
        GateRig rig(false, 1);
        rig.data.closedGain.value = -40.0f; // above the gain that counts as zero, so closed holds a gain
        std::vector<float> out = signal;
        for (unsigned long at = 0; at < signal.size(); at += chunk)
        {
            const unsigned long n = std::min(chunk, signal.size() - at);
            BlockBus in, o;
            in.buffer = signal.data() + at;
            o.buffer = out.data() + at;
            rig.run(in, o, n, {0, 0, false});
        }
        return out;
    };
    const auto each = gated(1);
    EXPECT_EQ(gated(64), each);
    EXPECT_EQ(gated(700), each);
    for (unsigned long k = 1000; k < 4000; ++k)
        ASSERT_EQ(each[k], signal[k]) << "open: the audio as it is, at " << k;
    for (unsigned long k = 10000; k < 12000; ++k)
        ASSERT_NEAR(each[k], signal[k] * 0.01f, 1e-9f) << "closed, at " << k;
    for (unsigned long k = 15000; k < 16000; ++k)
        ASSERT_EQ(each[k], signal[k]) << "open again, at " << k;
}

// A closed gain that holds takes the state and the ramp in one loop, and a block whose state and gain both hold
// takes none; it must play what the closed gain given as a buffer of that same value plays (the general path,
// sample by sample), to the bit and with the same states, with each other setting held or moving, on a level
// that chatters across the threshold, in blocks of uneven lengths, the closed gain changing from time to time:
// gains that hold above silence, and gains too small to leave it (the callers' -90 dB), where a closed gate's gain
// stays silenced however its target is reached.
TEST(Gate, OneClosedGainPlaysWhatItsBufferPlays)
{
    const struct
    {
        const char* name;
        bool threshold, hysteresis, attack, release; // given as buffers that move
    } cases[] = {
        {"all held", false, false, false, false},
        {"threshold moves", true, false, false, false},
        {"hysteresis moves", false, true, false, false},
        {"attack and release move", false, false, true, true},
        {"everything moves", true, true, true, true},
    };
    // The closed gains in turn, changing every 450 samples (in silence too, where the state holds).
    const struct
    {
        const char* name;
        float first, second;
    } closedGains[] = {
        {"closed gains above silence", -30.0f, -50.0f},
        {"closed gains within silence", -90.0f, -120.0f},
        {"one closed gain within silence, one above", -90.0f, -30.0f},
        {"closed gain at no gain", -std::numeric_limits<float>::infinity(), -90.0f},
    };
    const unsigned long total = 3000;
    // Noise whose level wanders across -40 dB, silent stretches included, one of them with a NaN.
    std::vector<float> signal = uniformNoise(total, 11);
    for (unsigned long k = 0; k < total; ++k)
        signal[k] *= (k / 250) % 3 == 0 ? 0.02f : ((k / 250) % 3 == 1 ? 0.005f : 0.0f);
    signal[2000] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> threshold(total), hysteresis(total), attack(total), release(total), closed(total, -30.0f);
    for (unsigned long k = 0; k < total; ++k)
    {
        threshold[k] = -45.0f + 10.0f * std::sin(0.01f * static_cast<float>(k));
        hysteresis[k] = 3.0f + 3.0f * std::sin(0.003f * static_cast<float>(k));
        attack[k] = 0.5f + 0.4f * std::sin(0.02f * static_cast<float>(k));
        release[k] = 2.0f + std::sin(0.005f * static_cast<float>(k));
    }
    const auto bits = [](const std::vector<float>& x)
    {
        std::vector<std::uint32_t> b(x.size());
        std::transform(x.begin(), x.end(), b.begin(), [](float v) { return std::bit_cast<std::uint32_t>(v); });
        return b;
    };
    for (const auto& c : cases)
        for (const auto& gains : closedGains)
            for (bool envelopeOnly : {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + ", " + gains.name + (envelopeOnly ? ", envelope" : ", gating"));
                // Whether given as a buffer, the setting, its buffer.
                using Setting = std::tuple<bool, ValueContainer*, float*>;
                auto play = [&](bool closedAsBuffer)
                {
                    GateRig rig(envelopeOnly, 1);
                    rig.data.hysteresis.value = 2.0f;
                    rig.data.attack.value = 0.5f;
                    rig.data.release.value = 2.0f;
                    std::vector<float> out = signal;
                    std::vector<float> gainsReached;
                    std::vector<bool> states;
                    const unsigned long lengths[] = {13, 64, 1, 200, 7};
                    for (unsigned long at = 0, b = 0; at < total; ++b)
                    {
                        const unsigned long n = std::min(lengths[b % std::size(lengths)], total - at);
                        rig.data.closedGain.value = (at / 450) % 2 == 0 ? gains.first : gains.second;
                        std::fill_n(closed.begin() + static_cast<std::ptrdiff_t>(at), n, rig.data.closedGain.value);
                        for (auto [on, p, values] :
                             {Setting{c.threshold, &rig.data.threshold, threshold.data()},
                              Setting{c.hysteresis, &rig.data.hysteresis, hysteresis.data()},
                              Setting{c.attack, &rig.data.attack, attack.data()},
                              Setting{c.release, &rig.data.release, release.data()},
                              Setting{closedAsBuffer, &rig.data.closedGain, closed.data()}})
                        {
                            p->buffer = on ? values : nullptr;
                            p->offset = on ? at : 0;
                        }
                        BlockBus in, o;
                        in.buffer = signal.data() + at;
                        o.buffer = out.data() + at;
                        rig.run(in, o, n, {0, 0, false});
                        gainsReached.push_back(rig.gate->getGain());
                        states.push_back(rig.gate->isClosed());
                        at += n;
                    }
                    return std::tuple{out, gainsReached, states};
                };
                const auto [out, gainsReached, states] = play(false);
                const auto [bufferedOut, bufferedGains, bufferedStates] = play(true);
                EXPECT_EQ(bits(out), bits(bufferedOut));
                EXPECT_EQ(bits(gainsReached), bits(bufferedGains));
                EXPECT_EQ(states, bufferedStates);
                // The gate did open and close.
                EXPECT_GT(*std::max_element(gainsReached.begin(), gainsReached.end()), 0.9f);
                EXPECT_LT(*std::min_element(gainsReached.begin(), gainsReached.end()), 0.1f);
            }
}

// A stereo pair gated in one call plays what two calls over one buffer each play, block after block, to the bit,
// with the same states; both side by side (settings held or moving, alike or apart per channel) and where a
// channel leaves the shared loop (a state held over the block, a closed gain per sample, one buffer for both).
TEST(Gate, APairPlaysWhatTwoCallsOverOneBufferEachPlay)
{
    const unsigned long n = 150;
    const auto quiet = uniformNoise(n, 4, -0.02f, 0.02f); // about -40 dB: across the threshold
    const auto loud = uniformNoise(n, 5, -0.9f, 0.9f);
    const auto times = uniformNoise(n, 6, 0.5f, 40.0f);
    const auto otherTimes = uniformNoise(n, 7, 0.0f, 80.0f);
    const auto thresholds = uniformNoise(n, 8, -60.0f, -20.0f);
    const auto closedGains = uniformNoise(n, 9, -90.0f, -10.0f);
    // Magnitudes a few ULP either side of -40 and -43 dB (the threshold and the opening level below), either
    // sign, with zeros and subnormals: levels the gate tells apart only by their last bits.
    std::vector<float> edges(n);
    for (unsigned long i = 0; i < n; ++i)
    {
        float v = i % 2 == 0 ? 0.01f : 0.00707946f;
        for (unsigned long k = 0; k < (i / 2) % 7; ++k)
            v = std::nextafter(v, (i / 4) % 2 == 0 ? 0.0f : 1.0f);
        edges[i] = i % 23 == 0 ? 0.0f : i % 29 == 0 ? 1e-40f : (i % 3 == 0 ? -v : v);
    }
    struct Case
    {
        const char* name;
        std::vector<float> left, right;
        TestParameter threshold, hysteresis, attack, release, closedGain;
        bool oneBuffer = false;
    };
    Case cases[] = {
        {"settings held", quiet, loud, TestParameter::constant(-40.0f), TestParameter::constant(3.0f),
         TestParameter::constant(1.0f), TestParameter::constant(20.0f), TestParameter::constant(-90.0f)},
        {"attack per sample, shared", quiet, quiet, TestParameter::constant(-38.0f), TestParameter::constant(0.0f),
         TestParameter::shared(times), TestParameter::constant(5.0f), TestParameter::constant(-60.0f)},
        {"every setting per channel", quiet, loud, TestParameter::perChannel({thresholds, times}),
         TestParameter::perChannel({times, otherTimes}), TestParameter::perChannel({times, otherTimes}),
         TestParameter::perChannel({otherTimes, times}), TestParameter::constant(-30.0f)},
        {"a state held over the block", loud, quiet, TestParameter::constant(-40.0f), TestParameter::constant(0.0f),
         TestParameter::constant(2.0f), TestParameter::constant(20.0f), TestParameter::constant(-90.0f)},
        {"closed gain per sample", quiet, loud, TestParameter::constant(-40.0f), TestParameter::constant(0.0f),
         TestParameter::constant(2.0f), TestParameter::constant(20.0f), TestParameter::shared(closedGains)},
        {"levels at the thresholds' edges", edges, quiet, TestParameter::constant(-40.0f), TestParameter::constant(3.0f),
         TestParameter::constant(0.5f), TestParameter::constant(5.0f), TestParameter::constant(-90.0f)},
        {"one buffer for both", quiet, quiet, TestParameter::constant(-40.0f), TestParameter::constant(0.0f),
         TestParameter::constant(1.0f), TestParameter::constant(20.0f), TestParameter::constant(-90.0f), true},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GateRig pair(false), apart(false);
        for (GateRig* rig : {&pair, &apart})
        {
            c.threshold.bind(rig->data.threshold);
            c.hysteresis.bind(rig->data.hysteresis);
            c.attack.bind(rig->data.attack);
            c.release.bind(rig->data.release);
            c.closedGain.bind(rig->data.closedGain);
        }
        TestAudio together(2, n), alone(2, n);
        for (int block = 0; block < 4; ++block)
        {
            // Louder each block, then silent: opening, ramping and closing.
            for (TestAudio* audio : {&together, &alone})
                for (unsigned long ch = 0; ch < 2; ++ch)
                {
                    const auto& from = ch == 0 ? c.left : c.right;
                    for (unsigned long i = 0; i < n; ++i)
                        audio->channel(ch)[i] = block == 3 ? 0.0f : from[i] * static_cast<float>(block + 1);
                }
            float* right = c.oneBuffer ? together.channel(0) : together.channel(1);
            EXPECT_EQ(pair.kit.runBlockCountingAllocations(
                          n, [&] { pair.gate->processPair(pair.data, together.channel(0), 0, right, 1, n); }),
                      0u);
            for (unsigned long ch = 0; ch < 2; ++ch)
                apart.run(alone.singleBus(c.oneBuffer ? 0 : ch), alone.singleBus(c.oneBuffer ? 0 : ch), n,
                          {ch, ch, false});
            for (unsigned long ch = 0; ch < 2; ++ch)
            {
                for (unsigned long i = 0; i < n; ++i)
                    ASSERT_EQ(together.channel(ch)[i], alone.channel(ch)[i])
                        << "block " << block << " channel " << ch << " at " << i;
                EXPECT_EQ(pair.gate->getGain(ch), apart.gate->getGain(ch)) << "block " << block << " channel " << ch;
                EXPECT_EQ(pair.gate->isClosed(ch), apart.gate->isClosed(ch)) << "block " << block << " channel " << ch;
            }
        }
        EXPECT_EQ(pair.kit.overBorrows(), 0u);
    }
}

// The envelope of a stereo bus (the gate modulator) plays the same, to the bit, whether its threshold holds one
// value (levels far from the thresholds skip the logarithm) or comes as a buffer of that value (every level takes
// it): magnitudes a few ULP either side of the threshold and the opening level, zeros, subnormals and NaN in one
// channel, loud and silent blocks, the state carried from block to block.
TEST(Gate, AStereoEnvelopeWithHeldThresholdsPlaysWhatEveryLevelPlays)
{
    const unsigned long n = 96;
    std::vector<float> edges(n), threshold(n, -40.0f);
    for (unsigned long i = 0; i < n; ++i)
    {
        float v = i % 2 == 0 ? 0.01f : 0.00707946f; // -40 and -43 dB
        for (unsigned long k = 0; k < (i / 2) % 7; ++k)
            v = std::nextafter(v, (i / 4) % 2 == 0 ? 0.0f : 1.0f);
        edges[i] = i % 23 == 0 ? 0.0f : i % 29 == 0 ? 1e-40f : (i % 3 == 0 ? -v : v);
    }
    const auto loud = uniformNoise(n, 5, -0.9f, 0.9f);
    const auto quiet = uniformNoise(n, 4, -0.02f, 0.02f);
    GateRig held(true), buffered(true);
    for (GateRig* rig : {&held, &buffered})
    {
        rig->data.hysteresis.value = 3.0f;
        rig->data.attack.value = 0.5f;
        rig->data.release.value = 5.0f;
    }
    buffered.data.threshold.buffer = threshold.data();
    TestAudio in(2, n), heldOut(2, n), bufferedOut(2, n);
    const std::vector<float>* blocks[][2] = {{&edges, &quiet}, {&loud, &edges}, {&quiet, &quiet}, {&edges, &edges}};
    for (int block = 0; block < 6; ++block)
    {
        for (unsigned long ch = 0; ch < 2; ++ch)
            for (unsigned long i = 0; i < n; ++i)
                in.channel(ch)[i] = block >= 4 ? (block == 5 && ch == 1 && i == 7 ? NAN : 0.0f)
                                               : (*blocks[block][ch])[i];
        held.run(in.bus(), heldOut.bus(), n);
        buffered.run(in.bus(), bufferedOut.bus(), n);
        for (unsigned long ch = 0; ch < 2; ++ch)
            for (unsigned long i = 0; i < n; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(heldOut.channel(ch)[i]),
                          std::bit_cast<std::uint32_t>(bufferedOut.channel(ch)[i]))
                    << "block " << block << " channel " << ch << " at " << i;
        EXPECT_EQ(held.gate->getGain(), buffered.gate->getGain()) << "block " << block;
        EXPECT_EQ(held.gate->isClosed(0), buffered.gate->isClosed(0)) << "block " << block;
    }
}

// A closed gate on a bus whose peaks all lie below its thresholds holds its state and gain without taking the
// levels; it must play what a threshold given as a buffer of the same value plays (every level taken), to the
// bit and with the same states, block after block: a fresh gate on silence (open, not closed), a gain still
// gliding to the closed gain, one held there or silenced, peaks between the opening level and the threshold,
// a loud last sample or a NaN on the second channel only, and blocks of one and odd lengths; as an envelope,
// gating, and gating through a look-ahead.
TEST(Gate, AClosedGateOnAQuietBusPlaysWhatEveryLevelPlays)
{
    const struct
    {
        const char* name;
        bool envelopeOnly;
        unsigned long lookahead;
        float closedGain;
    } cases[] = {
        {"envelope, closed within silence", true, 0, -90.0f},
        {"envelope, closed above silence", true, 0, -30.0f},
        {"gating, closed within silence", false, 0, -90.0f},
        {"gating, closed above silence", false, 0, -30.0f},
        {"gating through a look-ahead", false, 5, -90.0f},
    };
    const unsigned long most = 96;
    const auto noise = uniformNoise(most, 21);
    // Peaks as magnitudes (the sign from the noise): silence, -60 dB, -41.5 dB (above the opening level at -43 dB,
    // below the threshold at -40 dB) and loud.
    enum Kind
    {
        Silent,
        Quiet,
        Between,
        Loud,
        LoudLastOnRight,
        NaNOnRight
    };
    const std::pair<Kind, unsigned long> blocks[] = {
        {Silent, 96}, {Loud, 96},   {Silent, 96}, {Silent, 7},  {Silent, 96}, {Quiet, 96},          {Silent, 1},
        {Quiet, 96},  {Between, 96}, {Silent, 96}, {Quiet, 96}, {Quiet, 96}, {LoudLastOnRight, 64}, {Silent, 96},
        {Quiet, 96},  {Quiet, 33},   {NaNOnRight, 96}, {Quiet, 96}, {Loud, 13}, {Quiet, 96}, {Quiet, 96},
    };
    const auto magnitude = [](Kind kind)
    {
        switch (kind)
        {
        case Quiet: return 0.001f;
        case Between: return 0.0084f;
        case Loud: return 0.5f;
        default: return 0.0f;
        }
    };
    std::vector<float> threshold(most, -40.0f);
    const auto bits = [](const float* x, unsigned long n)
    {
        std::vector<std::uint32_t> b(n);
        std::transform(x, x + n, b.begin(), [](float v) { return std::bit_cast<std::uint32_t>(v); });
        return b;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GateRig held(c.envelopeOnly), buffered(c.envelopeOnly);
        for (GateRig* rig : {&held, &buffered})
        {
            rig->data.hysteresis.value = 3.0f;
            rig->data.attack.value = 0.5f;
            rig->data.release.value = 2.0f;
            rig->data.closedGain.value = c.closedGain;
            rig->data.lookahead = c.lookahead;
        }
        buffered.data.threshold.buffer = threshold.data();
        bool closedOnQuiet = false;
        for (unsigned long b = 0; b < std::size(blocks); ++b)
        {
            const auto [kind, n] = blocks[b];
            TestAudio in(2, n), heldOut(2, n), bufferedOut(2, n);
            for (unsigned long ch = 0; ch < 2; ++ch)
                for (unsigned long i = 0; i < n; ++i)
                    in.channel(ch)[i] = std::copysign(magnitude(kind), noise[(i + 17 * ch) % most]);
            if (kind == LoudLastOnRight) in.channel(1)[n - 1] = -0.5f;
            if (kind == NaNOnRight) in.channel(1)[n / 2] = std::numeric_limits<float>::quiet_NaN();
            if (c.envelopeOnly)
            {
                held.run(in.bus(), heldOut.bus(), n);
                buffered.run(in.bus(), bufferedOut.bus(), n);
            }
            else
            {
                for (TestAudio* out : {&heldOut, &bufferedOut})
                    for (unsigned long ch = 0; ch < 2; ++ch)
                        std::copy_n(in.channel(ch), n, out->channel(ch));
                held.run(heldOut.bus(), heldOut.bus(), n);
                buffered.run(bufferedOut.bus(), bufferedOut.bus(), n);
            }
            for (unsigned long ch = 0; ch < 2; ++ch)
                ASSERT_EQ(bits(heldOut.channel(ch), n), bits(bufferedOut.channel(ch), n))
                    << "block " << b << " channel " << ch;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(held.gate->getGain()),
                      std::bit_cast<std::uint32_t>(buffered.gate->getGain()))
                << "block " << b;
            ASSERT_EQ(held.gate->isClosed(), buffered.gate->isClosed()) << "block " << b;
            closedOnQuiet = closedOnQuiet || (kind == Quiet && held.gate->isClosed());
        }
        EXPECT_TRUE(closedOnQuiet);
        EXPECT_EQ(held.kit.overBorrows(), 0u);
    }
}
