#include "dsp/blocks/Delay.h"
#include "dsp/framework/ProcessBlockContainer.h"
#include "support/BlockTestKit.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
// A feedback path for tests: multiplies by `factor` and records what it is asked to do.
class MockChain : public ProcessBlockTemplate<BlockDataWithInOut>
{
public:
    struct Call
    {
        unsigned long channel, offset, n;
        bool operator==(const Call&) const = default;
    };

    explicit MockChain(float f = 1.0f) : factor(f)
    {
        calls.reserve(1024);
        clears.reserve(64);
    }
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    void clearBlock(unsigned long channel) override { clears.push_back(channel); }
    void processBlock(BlockDataWithInOut& data, unsigned long n, Range<unsigned long> channels) override
    {
        for (unsigned long c : channels)
        {
            if (calls.size() < calls.capacity()) calls.push_back({c, getBlockBufferOffset(), n});
            float* x = data.bus.channelData(c);
            for (unsigned long i = 0; i < n; ++i)
                x[i] *= factor;
        }
    }
    float factor;
    std::vector<Call> calls;
    std::vector<unsigned long> clears;
};

// The settings of one run of the delay, as constants unless a buffer is given.
struct Settings
{
    TestParameter freeTime = TestParameter::constant(10.0f);
    TestParameter syncTime = TestParameter::unset();
    TestParameter timeOffset = TestParameter::unset();
    TestParameter feedback = TestParameter::constant(0.5f);
    TestParameter pingPongStereo = TestParameter::unset();
    TestParameter inertia = TestParameter::constant(0.0f);
    TestParameter freeze = TestParameter::unset();
    TestParameter kill = TestParameter::unset();
    TestParameter mix = TestParameter::unset();
};

// Where a run's output goes: a buffer of its own (vouched for as apart from the input, or not), or the
// input's own buffers.
enum class Output
{
    own,
    ownVouched,
    inPlace
};

struct DelayRig
{
    explicit DelayRig(unsigned long channels = 2, float rate = 48000.0f, float maxDelay = 5000.0f)
        : delay(std::make_shared<Delay>(maxDelay)), kit(delay, channels, rate),
          container(&chainData, chain.get())
    {
        chain->init(channels, rate);
    }

    // Processes `input` (one vector per channel) in host blocks of `block` samples; returns the output.
    std::vector<std::vector<float>> run(const std::vector<std::vector<float>>& input, Settings& s,
                                        unsigned long block = 512, bool withChain = false,
                                        Output output = Output::own)
    {
        const unsigned long channels = input.size(), length = input[0].size();
        TestAudio in(channels, length), out(channels, length);
        for (unsigned long c = 0; c < channels; ++c)
            in.set(c, input[c]);
        for (unsigned long p = 0; p < length; p += block)
        {
            const unsigned long n = std::min(block, length - p);
            DelayData data;
            data.input = in.bus(p);
            data.output = output == Output::inPlace ? in.bus(p) : out.bus(p);
            data.outputApart = output == Output::ownVouched;
            s.freeTime.bind(data.freeTime, p);
            s.syncTime.bind(data.syncTime, p);
            s.timeOffset.bind(data.timeOffset, p);
            s.feedback.bind(data.feedback, p);
            s.pingPongStereo.bind(data.pingPongStereo, p);
            s.inertia.bind(data.inertia, p);
            s.freeze.bind(data.freeze, p);
            s.kill.bind(data.kill, p);
            s.mix.bind(data.mix, p);
            data.feedbackProcess = withChain ? &container : nullptr;
            const auto allocations =
                kit.runBlockCountingAllocations(n,
                                                [&] {
                                                    delay->processBlock(data, n, {0, channels - 1});
                                                });
            EXPECT_EQ(allocations, 0u);
        }
        EXPECT_EQ(kit.overBorrows(), 0u);
        return output == Output::inPlace ? in.data : out.data;
    }

    std::shared_ptr<Delay> delay;
    BlockTestKit kit;
    std::shared_ptr<MockChain> chain = std::make_shared<MockChain>();
    BlockDataWithInOut chainData;
    ProcessBlockContainer<BlockDataWithInOut> container;
};

std::vector<std::vector<float>> impulses(unsigned long channels, unsigned long length, unsigned long at = 0)
{
    return std::vector<std::vector<float>>(channels, impulse(length, at));
}

// Samples whose magnitude exceeds `threshold`, with their values.
std::vector<std::pair<unsigned long, float>> peaks(const std::vector<float>& y, float threshold = 1e-3f)
{
    std::vector<std::pair<unsigned long, float>> found;
    for (unsigned long i = 0; i < y.size(); ++i)
        if (std::abs(y[i]) > threshold) found.push_back({i, y[i]});
    return found;
}

void expectEchoes(const std::vector<float>& y, const std::vector<std::pair<unsigned long, float>>& expected,
                  float tolerance = 1e-3f)
{
    const auto found = peaks(y, 1e-2f);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ(found[k].first, expected[k].first) << "echo " << k;
        EXPECT_NEAR(found[k].second, expected[k].second, tolerance) << "echo " << k;
    }
}
} // namespace

TEST(Delay, EchoesOfAnImpulseFollowTheLoop)
{
    for (std::int32_t mode : {DelayRead::kCubic, DelayRead::kLinear})
    {
        SCOPED_TRACE(mode);
        DelayRig rig;
        rig.delay->setInterpolationMode(mode);
        Settings s;
        const auto y = rig.run(impulses(2, 1700), s);
        const unsigned long lag = mode == DelayRead::kCubic ? 545 : 544;
        for (const auto& channel : y)
            expectEchoes(channel, {{lag, 1.0f}, {2 * lag, 0.5f}, {3 * lag, 0.25f}});
    }
}

TEST(Delay, EveryHeadTakesTheModeAtTheNextBlock)
{
    // The heads of every line (those ping-pong has not used yet too) follow the delay's mode, each change
    // and after new lines were built.
    auto headsAt = [](const Delay& delay, std::int32_t mode)
    {
        for (const auto& line : delay.getLines())
            for (const auto& head : line->reads)
                if (head->interpolationMode.load() != mode) return false;
        return true;
    };
    DelayRig rig;
    Settings s;
    const std::vector<std::vector<float>> quiet(2, std::vector<float>(64, 0.0f));
    rig.run(quiet, s);
    EXPECT_TRUE(headsAt(*rig.delay, DelayRead::kCubic));
    for (std::int32_t mode : {DelayRead::kLinear, DelayRead::kCrossfade, DelayRead::kCubic, DelayRead::kLinear})
    {
        rig.delay->setInterpolationMode(mode);
        rig.run(quiet, s);
        EXPECT_TRUE(headsAt(*rig.delay, mode)) << mode;
    }
    // New lines are built with the mode the delay holds then; set back before the next block, the mode
    // the heads last took must reach them too.
    rig.delay->setInterpolationMode(DelayRead::kCrossfade);
    rig.kit.prepare(3, 48000.0f);
    rig.delay->setInterpolationMode(DelayRead::kLinear);
    rig.run(std::vector<std::vector<float>>(3, std::vector<float>(64, 0.0f)), s);
    EXPECT_TRUE(headsAt(*rig.delay, DelayRead::kLinear));
}

TEST(Delay, ABlockSkippedAtOtherValuesLeavesTheNextBlockItsOwn)
{
    // The settled pass keeps its values while what they come from holds; a block skipped on silence at
    // other values in between settles the channels too, and the next block at the first values must
    // play with those again.
    DelayRig rig;
    Settings s; // feedback 0.5
    rig.run(std::vector<std::vector<float>>(2, std::vector<float>(64, 0.0f)), s, 64);

    TestAudio in(2, 64), out(2, 64);
    DelayData data;
    data.input = in.bus();
    data.output = out.bus();
    Settings other;
    other.feedback = TestParameter::constant(0.9f);
    other.freeTime.bind(data.freeTime, 0);
    other.syncTime.bind(data.syncTime, 0);
    other.timeOffset.bind(data.timeOffset, 0);
    other.feedback.bind(data.feedback, 0);
    other.pingPongStereo.bind(data.pingPongStereo, 0);
    other.inertia.bind(data.inertia, 0);
    other.freeze.bind(data.freeze, 0);
    other.kill.bind(data.kill, 0);
    other.mix.bind(data.mix, 0);
    ASSERT_TRUE(rig.delay->wroteZerosLately());
    bool skipped = false;
    rig.kit.runBlock(64, [&] { skipped = rig.delay->skipSilentBlock(data, 64, {0, 1}); });
    ASSERT_TRUE(skipped);

    const auto y = rig.run(impulses(2, 1700), s, 64);
    for (const auto& channel : y)
        expectEchoes(channel, {{545, 1.0f}, {1090, 0.5f}, {1635, 0.25f}});
}

// Heads that read held still block after block at one time take another constant at once, in blocks of a chunk
// or longer.
TEST(Delay, ANewTimeAfterAHeldStretchMovesTheEchoes)
{
    for (unsigned long block : {64ul, 512ul})
    {
        SCOPED_TRACE(block);
        DelayRig rig;
        Settings s; // 10 ms, feedback 0.5
        rig.run(std::vector<std::vector<float>>(2, std::vector<float>(4096, 0.0f)), s, block);
        s.freeTime = TestParameter::constant(5.0f);
        const auto y = rig.run(impulses(2, 1000), s, block);
        for (const auto& channel : y)
            expectEchoes(channel, {{305, 1.0f}, {610, 0.5f}, {915, 0.25f}});
    }
}

// An owner may vouch that a call's values are its last call's; the delay then reuses what it worked out from
// them. What the word does not cover must still count: the sync and ping-pong switches, the tempo, the channels,
// and a block skipped at other values in between. Two delays run the same noise, one told nothing, one vouched
// for wherever the settings are the last call's: they play the same to the bit.
TEST(Delay, AVouchedCallPlaysAsOneThatIsNot)
{
    Settings settings[2];
    settings[0].syncTime = TestParameter::constant(0.01f);
    // Read only with ping-pong, where a buffer takes the unsettled path.
    std::vector<float> weights(64);
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] = static_cast<float>(i) / 64.0f;
    settings[0].pingPongStereo = TestParameter::shared(weights);
    settings[1] = settings[0];
    settings[1].feedback = TestParameter::constant(0.9f);
    settings[1].freeTime = TestParameter::constant(7.0f);
    struct Step
    {
        const char* name;
        int settings;
        bool sync = false;
        double bpm = 120.0;
        bool ping = false;
        unsigned long lastChannel = 1;
        bool skipAtOtherSettingsFirst = false; // a silent block skipped at settings[1] before the first block
        bool silent = false;
    };
    const Step steps[] = {
        {"silence", 0, false, 120.0, false, 1, false, true},
        {"a skip at other values, then noise", 0, false, 120.0, false, 1, true},
        {"synchronised", 0, true},
        {"another tempo", 0, true, 90.0},
        {"free again", 0, false, 90.0},
        {"ping-pong", 0, false, 90.0, true},
        {"one line again", 0, false, 90.0},
        {"other settings", 1, false, 90.0},
        {"one channel, back", 0, false, 90.0, false, 0},
        {"both channels", 0, false, 90.0, false, 1},
        {"other settings again", 1, false, 90.0},
    };
    constexpr unsigned long n = 64;
    constexpr int kBlocksPerStep = 10;
    DelayRig told, vouched;
    int lastSettings = -1;
    std::uint32_t seed = 3;
    float heard = 0.0f;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        for (int b = 0; b < kBlocksPerStep; ++b)
        {
            TestAudio in(2, n);
            if (!step.silent)
                for (unsigned long c = 0; c < 2; ++c)
                    in.set(c, uniformNoise(n, seed++, -0.5f, 0.5f));
            std::vector<float> outs[2];
            for (DelayRig* rig : {&told, &vouched})
            {
                rig->delay->sync = step.sync;
                rig->delay->pingPong = step.ping;
                rig->kit.context.bpm = step.bpm;
                auto bind = [](Settings& s, DelayData& data)
                {
                    s.freeTime.bind(data.freeTime, 0);
                    s.syncTime.bind(data.syncTime, 0);
                    s.timeOffset.bind(data.timeOffset, 0);
                    s.feedback.bind(data.feedback, 0);
                    s.pingPongStereo.bind(data.pingPongStereo, 0);
                    s.inertia.bind(data.inertia, 0);
                    s.freeze.bind(data.freeze, 0);
                    s.kill.bind(data.kill, 0);
                    s.mix.bind(data.mix, 0);
                };
                if (step.skipAtOtherSettingsFirst && b == 0)
                {
                    TestAudio silence(2, n), out(2, n);
                    DelayData data;
                    data.input = silence.bus();
                    data.output = out.bus();
                    bind(settings[1], data);
                    bool skipped = false;
                    rig->kit.runBlock(n, [&] { skipped = rig->delay->skipSilentBlock(data, n, {0, 1}); });
                    ASSERT_TRUE(skipped);
                }
                TestAudio copy = in, out(2, n);
                DelayData data;
                data.input = copy.bus();
                data.output = out.bus();
                bind(settings[step.settings], data);
                data.valuesAsLastCall = rig == &vouched && step.settings == lastSettings;
                rig->kit.runBlock(n, [&] { rig->delay->processBlock(data, n, {0, step.lastChannel}); });
                for (unsigned long c = 0; c <= step.lastChannel; ++c)
                    outs[rig == &vouched].insert(outs[rig == &vouched].end(), out.data[c].begin(), out.data[c].end());
            }
            lastSettings = step.settings;
            ASSERT_EQ(outs[0].size(), outs[1].size());
            for (std::size_t i = 0; i < outs[0].size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(outs[0][i]), std::bit_cast<std::uint32_t>(outs[1][i]))
                    << "block " << b << ", sample " << i;
            for (float y : outs[0])
                heard = std::max(heard, std::fabs(y));
        }
    }
    EXPECT_GT(heard, 0.1f) << "echoes were heard";
}

TEST(Delay, SynchronisedTimeFollowsTheTempoAndTheOffset)
{
    const struct
    {
        float offset;
        unsigned long echo;
    } rows[] = {{0.0f, 24000 + 65}, {-0.5f, 12000 + 65}};
    for (const auto& row : rows)
    {
        DelayRig rig(1);
        rig.kit.context.bpm = 120.0;
        rig.delay->sync = true;
        Settings s;
        s.freeTime = TestParameter::constant(1.0f); // ignored with sync
        s.syncTime = TestParameter::constant(0.25f);
        if (row.offset != 0.0f) s.timeOffset = TestParameter::constant(row.offset);
        s.feedback = TestParameter::constant(0.0f);
        const auto y = rig.run(impulses(1, 24200), s, 4096);
        expectEchoes(y[0], {{row.echo, 1.0f}}, 0.01f);
    }
}

TEST(Delay, FeedbackPathRunsPerChunkOverEveryChannelBeforeTheWrite)
{
    DelayRig rig;
    Settings s;
    rig.run(impulses(2, 100), s, 100, true);
    using Call = MockChain::Call;
    EXPECT_EQ(rig.chain->calls, (std::vector<Call>{{0, 0, 64}, {1, 0, 64}, {0, 64, 36}, {1, 64, 36}}));

    DelayRig silent;
    silent.chain->factor = 0.0f;
    const auto y = silent.run(impulses(2, 2000), s, 512, true);
    for (const auto& channel : y)
        EXPECT_TRUE(peaks(channel, 0.0f).empty()); // even the first echo is gone
}

TEST(Delay, FreezeHoldsTheLoopAndShutsTheInputOut)
{
    DelayRig rig(1);
    Settings s;
    rig.run(impulses(1, 100), s); // the impulse enters the loop
    s.freeze = TestParameter::constant(1.0f);
    rig.chain->factor = 0.0f; // the path still runs, but cannot reach a frozen loop
    auto y = rig.run(impulses(1, 2000, 600), s, 512, true);
    // Echoes of the first impulse at 545, 1090, 1635 overall, all at full level; the new one never enters.
    expectEchoes(y[0], {{545 - 100, 1.0f}, {1090 - 100, 1.0f}, {1635 - 100, 1.0f}});
    EXPECT_FALSE(rig.chain->calls.empty());
}

TEST(Delay, PartialFreezeScalesTheInputByTheWriteGainTwice)
{
    // Pinned: the input is scaled by the write gain on its way into the loop and again with the loop.
    DelayRig rig(1);
    Settings s;
    s.feedback = TestParameter::constant(0.0f);
    s.freeze = TestParameter::constant(0.5f);
    const auto y = rig.run(impulses(1, 1200), s);
    // 0.5 x 0.5 in; then the loop holds 0.25 x 0.5 (loop gain) x 0.5 (write gain) + 0.25 x 0.5 (freeze).
    expectEchoes(y[0], {{545, 0.25f}, {1090, 0.1875f}});
}

TEST(Delay, KillMutesClearsOncePerEpisodeAndNoOldEchoReturns)
{
    DelayRig rig(2);
    Settings s;
    s.feedback = TestParameter::constant(0.9f);
    s.freeze = TestParameter::constant(0.0f);
    rig.run(impulses(2, 1000), s, 512, true); // echoes running
    s.kill = TestParameter::constant(1.0f);
    auto killed = rig.run(impulses(2, 1000), s, 512, true);
    for (const auto& channel : killed)
        EXPECT_TRUE(peaks(channel, 0.0f).empty());
    EXPECT_EQ(rig.chain->clears, (std::vector<unsigned long>{0, 1}));

    s.kill = TestParameter::constant(0.0f);
    auto after = rig.run(std::vector<std::vector<float>>(2, std::vector<float>(3000, 0.0f)), s, 512, true);
    for (const auto& channel : after)
        EXPECT_TRUE(peaks(channel, 0.0f).empty());

    s.kill = TestParameter::constant(1.0f); // a second episode clears again
    rig.run(impulses(2, 200), s, 512, true);
    EXPECT_EQ(rig.chain->clears, (std::vector<unsigned long>{0, 1, 0, 1}));
}

TEST(Delay, KillBelowOneScalesTheEchoes)
{
    DelayRig rig(1);
    Settings s;
    s.feedback = TestParameter::constant(0.0f);
    s.kill = TestParameter::constant(0.25f);
    const auto y = rig.run(impulses(1, 700), s);
    expectEchoes(y[0], {{545, 0.75f}});
}

// Settings that each hold one value play, to the bit, what the same values handed over in buffers play:
// the delay's own pass for settled values rounds every product and sum as the general one does. With
// and without the freeze, the kill (below one and at one), the offset and the tempo; the smoothing
// gliding or bypassed; with the feedback path; in host blocks that split the chunks; in stores short
// enough that heads held still read across their ends, in and between blocks.
TEST(Delay, SettledValuesPlayWhatTheSameValuesInBuffersPlay)
{
    constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float time, offset, feedback, inertia, freeze, kill;
        bool sync, chain;
        bool ping = false;
        float stereo = std::numeric_limits<float>::quiet_NaN();
        std::int32_t hops = 0; // ping-pong mode
        float store = 5000.0f; // the longest delay, ms
    } rows[] = {
        {"plain", 10.0f, kUnset, 0.5f, 0.0f, kUnset, kUnset, false, false},
        {"as the product sets it", 7.3f, 0.0f, 0.6f, 20.0f, 0.0f, 0.0f, false, true},
        {"gliding from the default smoothing", 12.0f, kUnset, 0.7f, kUnset, 0.0f, 0.0f, false, true},
        {"partly frozen and killed", 9.0f, 0.1f, 0.4f, 0.0f, 0.3f, 0.25f, false, true},
        {"frozen above the feedback", 9.0f, kUnset, 0.2f, 0.0f, 0.8f, kUnset, false, false},
        {"killed", 9.0f, kUnset, 0.9f, 0.0f, 0.0f, 1.0f, false, true},
        {"synchronised with an offset", 0.0625f, -0.25f, 0.5f, 5.0f, 0.0f, 0.0f, true, true},
        {"ping-pong", 9.0f, kUnset, 0.6f, 0.0f, kUnset, kUnset, false, true, true, 0.3f, 0},
        {"ping-pong without a stereo weight", 11.0f, kUnset, 0.4f, 0.0f, kUnset, kUnset, false, false, true},
        {"ping-pong feeding back on the first hop, partly frozen and killed", 8.0f, 0.1f, 0.5f, 10.0f, 0.2f, 0.3f,
         false, true, true, 0.7f, 1},
        {"held still in a short store", 10.01f, kUnset, 0.6f, 0.0f, 0.0f, kUnset, false, true, false, kUnset, 0, 40.0f},
        {"held still in a short store, partly killed", 7.77f, kUnset, 0.8f, 0.0f, kUnset, 0.25f, false, false, false, kUnset, 0,
         21.0f},
    };
    auto param = [](float v, bool buffer, unsigned long length)
    {
        if (std::isnan(v)) return TestParameter::unset();
        return buffer ? TestParameter::shared(std::vector<float>(length, v)) : TestParameter::constant(v);
    };
    const unsigned long length = 6000;
    std::vector<std::vector<float>> input{uniformNoise(length, 3), uniformNoise(length, 4)};
    input[0][100] = -0.0f;
    input[1][2000] = -0.0f;
    for (const auto& row : rows)
        for (unsigned long block : {512ul, 100ul})
        {
            SCOPED_TRACE(::testing::Message() << row.name << ", blocks of " << block);
            // Every value in a buffer (the general path) against every value alone, with the smoothing
            // time as given and then gliding in a buffer: the settled pass takes a smoothing buffer too.
            std::vector<float> gliding(length);
            for (unsigned long i = 0; i < length; ++i)
                gliding[i] = (std::isnan(row.inertia) ? 0.0f : row.inertia) + static_cast<float>(i % 700) * 0.01f;
            std::vector<std::vector<float>> played[2][2];
            for (bool glide : {false, true})
                for (bool buffers : {false, true})
                {
                    DelayRig rig(2, 48000.0f, row.store);
                    rig.chain->factor = 0.7f;
                    rig.delay->sync = row.sync;
                    rig.delay->pingPong = row.ping;
                    rig.delay->pingPongMode = row.hops;
                    Settings s;
                    s.pingPongStereo = param(row.stereo, buffers, length);
                    s.freeTime = param(row.sync ? 3.0f : row.time, buffers, length);
                    s.syncTime = row.sync ? param(row.time, buffers, length) : TestParameter::unset();
                    s.timeOffset = param(row.offset, buffers, length);
                    s.feedback = param(row.feedback, buffers, length);
                    s.inertia = glide ? TestParameter::shared(gliding) : param(row.inertia, buffers, length);
                    s.freeze = param(row.freeze, buffers, length);
                    s.kill = param(row.kill, buffers, length);
                    played[glide][buffers] = rig.run(input, s, block, row.chain);
                }
            for (bool glide : {false, true})
                for (unsigned long c = 0; c < 2; ++c)
                    for (unsigned long i = 0; i < length; ++i)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(played[glide][false][c][i]),
                                  std::bit_cast<std::uint32_t>(played[glide][true][c][i]))
                            << (glide ? "gliding smoothing, " : "") << "channel " << c << ", sample " << i;
        }
}

// Settled values play the same whether a host block holds one chunk or several: what a head held still
// finds once for a block stands for each of its chunks, through a kill that empties the store, a freeze,
// and reads across the end of a short store.
TEST(Delay, SettledChunksPlayAsOneChunkABlockPlays)
{
    const struct
    {
        const char* name;
        float store; // the longest delay, ms
        float time;
        bool chain;
    } rows[] = {
        {"long store", 5000.0f, 7.77f, true},
        {"short store", 21.0f, 7.77f, true},
        {"short store, whole samples", 40.0f, 10.0f, false},
    };
    // Each segment's settings hold over whole blocks of every size below.
    const struct
    {
        unsigned long samples;
        float kill, freeze;
    } segments[] = {{2048, -1.0f, -1.0f}, {1536, 1.0f, -1.0f}, {2560, 0.3f, -1.0f}, {1024, -1.0f, 0.5f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<float>> played[3];
        const unsigned long blocks[] = {64, 512, 192};
        for (int b = 0; b < 3; ++b)
        {
            DelayRig rig(2, 48000.0f, row.store);
            rig.chain->factor = 0.7f;
            played[b].assign(2, {});
            unsigned seed = 40;
            for (const auto& segment : segments)
            {
                Settings s;
                s.freeTime = TestParameter::constant(row.time);
                s.feedback = TestParameter::constant(0.8f);
                s.inertia = TestParameter::constant(0.0f);
                if (segment.kill >= 0.0f) s.kill = TestParameter::constant(segment.kill);
                if (segment.freeze >= 0.0f) s.freeze = TestParameter::constant(segment.freeze);
                const std::vector<std::vector<float>> input{uniformNoise(segment.samples, ++seed),
                                                            uniformNoise(segment.samples, ++seed)};
                const auto y = rig.run(input, s, blocks[b], row.chain);
                for (unsigned long c = 0; c < 2; ++c)
                    played[b][c].insert(played[b][c].end(), y[c].begin(), y[c].end());
            }
        }
        for (int b : {1, 2})
            for (unsigned long c = 0; c < 2; ++c)
                for (unsigned long i = 0; i < played[0][c].size(); ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(played[0][c][i]), std::bit_cast<std::uint32_t>(played[b][c][i]))
                        << "blocks of " << blocks[b] << ", channel " << c << ", sample " << i;
        EXPECT_FALSE(peaks(played[0][0]).empty());
    }
}

TEST(Delay, PlaysTheSameIntoTheOutputItselfIntoTheInputAndIntoACopy)
{
    // The settled pass reads the heads straight into an output vouched apart from the input; the input's
    // own buffers as the output (a loop reading the input after the heads wrote) take a copy.
    const struct
    {
        const char* name;
        bool ping, frozen, mixed, buffers;
    } rows[] = {
        {"plain", false, false, false, false},
        {"ping-pong", true, false, false, false},
        {"partly frozen", false, true, false, false},
        {"ping-pong, partly frozen", true, true, false, false},
        {"mixed", false, false, true, false},
        {"every value in a buffer", false, true, false, true},
        {"ping-pong, every value in a buffer", true, true, false, true},
        {"mixed, every value in a buffer", false, false, true, true},
    };
    const unsigned long length = 3000;
    const std::vector<std::vector<float>> input{uniformNoise(length, 5), uniformNoise(length, 6)};
    for (const auto& row : rows)
        for (unsigned long block : {512ul, 100ul})
        {
            SCOPED_TRACE(::testing::Message() << row.name << ", blocks of " << block);
            auto param = [&](float v)
            {
                return row.buffers ? TestParameter::shared(std::vector<float>(length, v))
                                   : TestParameter::constant(v);
            };
            std::vector<std::vector<float>> played[3];
            for (Output output : {Output::own, Output::ownVouched, Output::inPlace})
            {
                DelayRig rig;
                rig.chain->factor = 0.7f;
                rig.delay->pingPong = row.ping;
                Settings s;
                s.freeTime = param(9.0f);
                s.feedback = param(0.6f);
                s.inertia = param(0.0f);
                if (row.ping) s.pingPongStereo = param(0.3f);
                if (row.frozen) s.freeze = param(0.3f);
                if (row.mixed) s.mix = param(0.4f);
                played[static_cast<int>(output)] = rig.run(input, s, block, true, output);
            }
            for (int k : {1, 2})
                for (unsigned long c = 0; c < 2; ++c)
                    for (unsigned long i = 0; i < length; ++i)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(played[0][c][i]),
                                  std::bit_cast<std::uint32_t>(played[k][c][i]))
                            << (k == 1 ? "vouched output" : "in place") << ", channel " << c << ", sample " << i;
            EXPECT_FALSE(peaks(played[0][0]).empty());
        }
}

// Beside a time that moves (the general pass), a feedback that holds one value, and a freeze that does or is
// unset, is one loop gain taken as a scalar; so are a kill's gain and the write gain where the kill (and the
// freeze) hold one value. Each plays, to the bit, what the same values in buffers play. Frozen or not, killed
// in part, not at all or moving, ping-pong feeding back on every hop or the first only, into an output of its
// own or vouched apart, in host blocks of one sample, of a chunk and of chunks and a part.
TEST(Delay, HeldGainsBesideAMovingTimePlayAsBuffersOfThem)
{
    constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float freeze; // NaN: unset
        bool ping;
        std::int32_t hops;
        bool freezeMoves = false; // the freeze in a buffer in both runs: no gain holds
        float kill = kUnset;
        bool killMoves = false; // the kill in a buffer in both runs: neither its gain nor the write gain holds
    } rows[] = {
        {"plain", kUnset, false, 0},
        {"partly frozen below the feedback", 0.3f, false, 0},
        {"frozen above the feedback", 0.8f, false, 0},
        {"the freeze moving", 0.3f, false, 0, true},
        {"ping-pong, every hop feeding back", kUnset, true, 0},
        {"ping-pong, the first hop only, partly frozen", 0.2f, true, 1},
        {"partly killed", kUnset, false, 0, false, 0.25f},
        {"set to no kill", kUnset, false, 0, false, 0.0f},
        {"partly frozen and killed", 0.3f, false, 0, false, 0.4f},
        {"partly killed, the freeze moving", 0.3f, false, 0, true, 0.4f},
        {"partly frozen, the kill moving", 0.3f, false, 0, false, 0.2f, true},
        {"ping-pong, partly frozen and killed", 0.2f, true, 0, false, 0.3f},
    };
    const unsigned long length = 4000;
    const std::vector<std::vector<float>> input{uniformNoise(length, 15), uniformNoise(length, 16)};
    std::vector<float> moving(length), freezing(length), killing(length);
    for (unsigned long i = 0; i < length; ++i)
    {
        moving[i] = 9.0f + 2.0f * std::sin(0.002f * static_cast<float>(i));
        freezing[i] = 0.3f + 0.2f * std::sin(0.003f * static_cast<float>(i));
        killing[i] = 0.2f + 0.15f * std::sin(0.005f * static_cast<float>(i));
    }
    for (const auto& row : rows)
        for (unsigned long block : {512ul, 100ul, 64ul, 1ul})
            for (Output output : {Output::own, Output::ownVouched})
            {
                SCOPED_TRACE(::testing::Message() << row.name << ", blocks of " << block
                                                  << (output == Output::own ? "" : ", vouched output"));
                std::vector<std::vector<float>> played[2];
                for (bool buffers : {false, true})
                {
                    DelayRig rig;
                    rig.chain->factor = 0.7f;
                    rig.delay->pingPong = row.ping;
                    rig.delay->pingPongMode = row.hops;
                    const auto param = [&](float v) {
                        return buffers ? TestParameter::shared(std::vector<float>(length, v))
                                       : TestParameter::constant(v);
                    };
                    Settings s;
                    s.freeTime = TestParameter::shared(moving);
                    s.feedback = param(0.6f);
                    if (row.freezeMoves)
                        s.freeze = TestParameter::shared(freezing);
                    else if (!std::isnan(row.freeze))
                        s.freeze = param(row.freeze);
                    if (row.killMoves)
                        s.kill = TestParameter::shared(killing);
                    else if (!std::isnan(row.kill))
                        s.kill = param(row.kill);
                    if (row.ping) s.pingPongStereo = TestParameter::constant(0.3f);
                    played[buffers] = rig.run(input, s, block, true, output);
                }
                for (unsigned long c = 0; c < 2; ++c)
                    for (unsigned long i = 0; i < length; ++i)
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(played[0][c][i]),
                                  std::bit_cast<std::uint32_t>(played[1][c][i]))
                            << "channel " << c << ", sample " << i;
                EXPECT_FALSE(peaks(played[0][0]).empty());
            }
}

TEST(Delay, PingPongPatterns)
{
    const float fb = 0.5f;
    const struct
    {
        std::int32_t mode;
        std::vector<float> amplitudes; // echoes 1 .. 6
    } rows[] = {{0, {1, fb, fb * fb, fb * fb * fb, fb * fb * fb * fb, fb * fb * fb * fb * fb}},
                {1, {1, 1, fb, fb, fb * fb, fb * fb}}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mode);
        DelayRig rig(2);
        rig.delay->pingPong = true;
        rig.delay->pingPongMode = row.mode;
        Settings s;
        s.feedback = TestParameter::constant(fb);
        s.pingPongStereo = TestParameter::constant(1.0f);
        const auto y = rig.run(impulses(2, 3300), s);
        // With a stereo weight of 1, channel 1 hears the odd echoes and channel 0 the even ones.
        std::vector<std::pair<unsigned long, float>> odd, even;
        for (unsigned long k = 1; k <= 6; ++k)
            (k % 2 == 1 ? odd : even).push_back({k * 545, row.amplitudes[k - 1]});
        expectEchoes(y[1], odd);
        expectEchoes(y[0], even);
    }

    DelayRig leftOnly(2);
    leftOnly.delay->pingPong = true;
    Settings s;
    s.pingPongStereo = TestParameter::constant(1.0f);
    const auto y = leftOnly.run({impulse(2000, 0), std::vector<float>(2000, 0.0f)}, s);
    EXPECT_TRUE(peaks(y[1], 0.0f).empty());
    EXPECT_FALSE(peaks(y[0]).empty());

    DelayRig half(2); // a weight of 0.5: every echo on both sides at half level
    half.delay->pingPong = true;
    s.pingPongStereo = TestParameter::constant(0.5f);
    s.feedback = TestParameter::constant(1.0f);
    const auto h = half.run(impulses(2, 1200), s);
    for (const auto& channel : h)
        expectEchoes(channel, {{545, 0.5f}, {1090, 0.5f}});
}

TEST(Delay, MixSetBlendsTheInputOtherwiseTheOutputIsWet)
{
    DelayRig rig(2);
    Settings s;
    s.mix = TestParameter::constant(0.5f);
    const auto y = rig.run(impulses(2, 700), s);
    for (const auto& channel : y)
        expectEchoes(channel, {{0, 1.0f}, {545, 1.0f}});

    DelayRig wetOnly(2);
    Settings w;
    const auto z = wetOnly.run(impulses(2, 700), w);
    for (const auto& channel : z)
        expectEchoes(channel, {{545, 1.0f}});
}

TEST(Delay, InitKeepsOrRebuildsTheLines)
{
    DelayRig rig(2);
    Settings s;
    rig.run(impulses(2, 300), s);
    const auto lines = rig.delay->getLines();
    ASSERT_EQ(lines.size(), 2u);

    rig.kit.prepare(2, 48000.0f); // same count: the same lines, stores zeroed
    EXPECT_EQ(rig.delay->getLines(), lines);
    const auto y = rig.run(std::vector<std::vector<float>>(2, std::vector<float>(1000, 0.0f)), s);
    for (const auto& channel : y)
        EXPECT_TRUE(peaks(channel, 0.0f).empty());

    rig.kit.prepare(3, 48000.0f); // another count: new lines, the old ones out of the tree and the pool
    ASSERT_EQ(rig.delay->getLines().size(), 3u);
    EXPECT_NE(rig.delay->getLines()[0], lines[0]);
    EXPECT_EQ(lines[0]->getBufferPool(), nullptr);
    for (const auto& old : lines)
        for (const auto& child : rig.delay->getChildren())
            EXPECT_NE(child, old);
    EXPECT_EQ(rig.delay->getChildren().size(), 4u); // dry/wet and three lines
    const auto z = rig.run(impulses(3, 700), s);
    for (const auto& channel : z)
        expectEchoes(channel, {{545, 1.0f}});
}

TEST(Delay, NonFiniteTimesStayInsideTheStores)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (std::int32_t mode : {DelayRead::kCubic, DelayRead::kCrossfade, DelayRead::kLinear})
        for (float t : {nan, inf, -inf})
        {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", time " << t);
            DelayRig rig(2);
            rig.delay->setInterpolationMode(mode);
            Settings s;
            s.freeTime = TestParameter::constant(t);
            const auto y = rig.run({uniformNoise(3000, 1), uniformNoise(3000, 2)}, s);
            for (const auto& channel : y)
                for (float v : channel)
                    ASSERT_TRUE(std::isfinite(v));
        }
}

namespace
{
ExtremeInputCase delayCase(std::string name, std::int32_t mode, bool pingPong)
{
    return {std::move(name),
            [mode, pingPong]
            {
                auto d = std::make_shared<Delay>(5000.0f);
                d->setInterpolationMode(mode);
                d->pingPong = pingPong;
                return d;
            },
            [](ProcessBlock& b, BlockBus& bus, unsigned long n)
            {
                DelayData data;
                data.input = bus;
                data.output = bus;
                TestParameter::constant(30.0f).bind(data.freeTime);
                TestParameter::constant(0.7f).bind(data.feedback);
                TestParameter::constant(0.8f).bind(data.pingPongStereo);
                TestParameter::constant(20.0f).bind(data.inertia);
                static_cast<Delay&>(b).processBlock(data, n, {0, b.getNumChannels() - 1});
            }};
}
} // namespace

VELTO_EXTREME_INPUT_CASE({delayCase("Delay cubic", DelayRead::kCubic, false)});
VELTO_EXTREME_INPUT_CASE({delayCase("Delay crossfade ping-pong", DelayRead::kCrossfade, true)});
VELTO_EXTREME_INPUT_CASE({delayCase("Delay linear", DelayRead::kLinear, false)});
