// The engine's output against a stored reference: the settings that bench/EngineBench.cpp measures, run
// on seeded noise, must play what the reference recorded. Speed work on the engine must not change what
// it plays; where a change of arithmetic may move a result, the bound of its case says by how much.
//
// The reference files are raw little-endian float32, channel 0 then channel 1. They are rewritten (and
// the cases skipped) with VELTO_WRITE_ENGINE_REFERENCE=1: only ever from a build whose output is the one
// to keep. They were recorded with the vector layer's scalar reference (libm's functions); the vector
// layer runs on every instruction set this machine has, each forced in turn.
//
// Bounds: the default setting plays the reference to the bit (its vector work is arithmetic, rounding and
// table reads, which give the reference's results exactly). The fully loaded one moves by a little: its
// oscillators, curves, drive and parameter scales use the vector cos, exp, tanh and pow, a few ULP from
// libm's, and those changes reach the modulated delay times and grain positions. A read position of some
// 24000 samples off by a relative 1e-7 reads 0.0024 samples away, which on noise of amplitude 0.5 (a
// change of up to 1 per sample) is up to about 2.4e-3; measured: 2.0e-4 at 512 samples, 6.0e-4 at 64. The
// bound, 2.5e-3 (-52 dBFS), is that reasoning, four times the worst measured difference.
#include "EngineSettings.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "effect/engine/VeltoEngineFixture.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
struct Case
{
    const char* name; // of the reference
    bool loaded;
    unsigned long blockSize;
    double seconds;
    float bound; // largest |difference| allowed per sample
    // The host block the engine is prepared for (0: none given, the longest sub-block); a host block
    // longer than it runs in sub-blocks of it, which must play what host blocks of that length play.
    unsigned long preparedFor = 0;
    unsigned long hostBlock = 0; // 0: blockSize
};

std::string referencePath(const Case& c)
{
    return std::string(VELTO_ENGINE_REFERENCE_DIR) + "/" + c.name + ".f32";
}

std::vector<float> render(const Case& c)
{
    VeltoEngine engine;
    if (c.preparedFor != 0) engine.host.prepare(VeltoEngine::kRate, c.preparedFor);
    if (c.loaded) VeltoEngineSettings::loadFully(engine.core, engine.host);
    engine.host.setEditorShown(c.loaded);
    const auto n = static_cast<unsigned long>(c.seconds * VeltoEngine::kRate);
    auto audio = StereoAudio::noise(n, 0.5f, 7);
    const unsigned long block = c.hostBlock != 0 ? c.hostBlock : c.blockSize;
    std::vector<float*> at(2);
    std::size_t allocations = 0;
    for (unsigned long start = 0; start < n; start += block)
    {
        for (std::size_t ch = 0; ch < 2; ++ch)
            at[ch] = audio.ptrs[ch] + start;
        Korvel::Test::AllocationGuard guard;
        engine.host.process(at.data(), std::min(block, n - start));
        allocations += guard.count();
    }
    EXPECT_EQ(allocations, 0u) << "from the first block on, nothing is allocated";
    EXPECT_EQ(engine.overBorrows(), 0u);
    std::vector<float> out;
    for (const auto& channel : audio.data)
        out.insert(out.end(), channel.begin(), channel.end());
    return out;
}

class EngineOutput : public testing::TestWithParam<Case>
{
};

TEST_P(EngineOutput, PlaysTheReference)
{
    const Case& c = GetParam();
    const std::string path = referencePath(c);
    if (const char* write = std::getenv("VELTO_WRITE_ENGINE_REFERENCE");
        write != nullptr && *write == '1' && c.preparedFor == 0)
    {
        const auto output = render(c);
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(output.data()),
                   static_cast<std::streamsize>(output.size() * sizeof(float)));
        ASSERT_TRUE(file.good()) << path;
        GTEST_SKIP() << "wrote " << path;
    }

    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file.good()) << "no reference " << path;
    std::vector<float> reference(static_cast<std::size_t>(2 * c.seconds * VeltoEngine::kRate));
    file.read(reinterpret_cast<char*>(reference.data()),
              static_cast<std::streamsize>(reference.size() * sizeof(float)));
    ASSERT_EQ(file.gcount(), static_cast<std::streamsize>(reference.size() * sizeof(float))) << path;
    ASSERT_EQ(file.peek(), std::char_traits<char>::eof()) << path << " is longer than the output";

    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets())
    {
        hwy::SetSupportedTargetsForTest(target);
        const auto output = render(c);
        hwy::SetSupportedTargetsForTest(0);
        SCOPED_TRACE(hwy::TargetName(target));
        ASSERT_EQ(output.size(), reference.size());
        float largest = 0.0f;
        std::size_t differing = 0, first = output.size();
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(output[i])) << "sample " << i;
            const float d = std::fabs(output[i] - reference[i]);
            if (output[i] != reference[i])
            {
                ++differing;
                if (first == output.size()) first = i;
            }
            largest = std::max(largest, d);
        }
        EXPECT_LE(largest, c.bound) << differing << " samples differ, the first at " << first;
        if (c.bound == 0.0f)
        {
            EXPECT_EQ(differing, 0u) << "the first at " << first;
        }
        RecordProperty(std::string("largest_difference_") + hwy::TargetName(target), std::to_string(largest));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, EngineOutput,
                         testing::Values(Case{"default-512", false, 512, 2.0, 0.0f},
                                         Case{"default-64", false, 64, 1.0, 0.0f},
                                         Case{"loaded-512", true, 512, 2.0, 2.5e-3f},
                                         Case{"loaded-64", true, 64, 1.0, 2.5e-3f},
                                         // Sized for the host's block, as the plug-in is.
                                         Case{"default-512", false, 512, 2.0, 0.0f, 512},
                                         Case{"default-64", false, 64, 1.0, 0.0f, 64},
                                         Case{"loaded-512", true, 512, 2.0, 2.5e-3f, 512},
                                         Case{"loaded-64", true, 64, 1.0, 2.5e-3f, 64},
                                         // A host sending longer blocks than it announced: they run as
                                         // sub-blocks of 512, as the reference's host blocks.
                                         Case{"default-512", false, 512, 2.0, 0.0f, 512, 4096},
                                         Case{"loaded-512", true, 512, 2.0, 2.5e-3f, 512, 2048}),
                         [](const testing::TestParamInfo<Case>& info)
                         {
                             std::string name = info.param.name;
                             if (info.param.preparedFor != 0)
                                 name += "_prepared_for_" + std::to_string(info.param.preparedFor);
                             if (info.param.hostBlock != 0) name += "_in_blocks_of_" + std::to_string(info.param.hostBlock);
                             for (auto& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// Settled values reach the blocks as constants, and every block's constant path must play what its
// buffer path played on a buffer of that value. Random settings (effects, modes, modulation routes) with
// a few settings moved while playing, so that ramps start and settle, each run once with settled values
// handed out as buffers and once as constants: the output is the same to the bit.
std::vector<float> randomSettingsRun(unsigned seed, bool constants)
{
    const bool before = Korvel::DSP::ContinuousParameterValue::settledValuesAreConstants;
    Korvel::DSP::ContinuousParameterValue::settledValuesAreConstants = constants;
    std::vector<float> out;
    {
        VeltoEngine engine;
        std::srand(seed);
        engine.host.randomize();
        engine.host.setEditorShown(seed % 2 == 0);
        // Randomising leaves the cascade, the input filters and the modulation routes alone.
        if (seed % 3 == 2)
        {
            engine.set(CascadeShifterOnOff, 1.0f);
            engine.set(InputFilterState, 1.0f);
        }
        if (seed % 4 == 3) VeltoEngineSettings::loadFully(engine.core, engine.host);
        if (seed % 4 == 1)
        {
            // A settled macro on continuous destinations: routes of one value, worked out once per block.
            const auto& targets = engine.core.getParameterList()->modulatableParameters;
            const VeltoParamEnum destinations[] = {Feedback, DryWet, InputGain, DistortionAmount};
            for (std::size_t k = 0; k < 4; ++k)
            {
                const auto at = std::find_if(targets.begin(), targets.end(), [&](const auto* p)
                                             { return p->index == static_cast<unsigned long>(destinations[k]); });
                if (at == targets.end())
                {
                    ADD_FAILURE() << "parameter " << destinations[k] << " is not modulatable";
                    continue;
                }
                const auto& p = engine.core.macro1Nodes.at(k)->getParameters();
                engine.host.setParameter(*p.amount, k % 2 == 0 ? 0.35f : -0.25f);
                engine.host.setParameter(*p.destination, static_cast<float>(1 + (at - targets.begin())));
            }
            engine.set(Macro1, 0.6f);
        }
        // Dust draws its impulses from a generator of its own: two runs of it never play alike.
        engine.set(DustState, 0.0f);
        auto audio = StereoAudio::noise(static_cast<unsigned long>(0.75 * VeltoEngine::kRate), 0.5f, seed);
        const unsigned long blockSize = seed % 3 == 0 ? 64 : 512;
        const unsigned long n = audio.data[0].size();
        std::vector<float*> at(2);
        for (unsigned long start = 0, block = 0; start < n; start += blockSize, ++block)
        {
            if (block % 20 == 10)
            {
                engine.set(Feedback, static_cast<float>(block % 7) / 8.0f);
                engine.set(DryWet, static_cast<float>(block % 5) / 5.0f);
                engine.set(FreeTime, 40.0f + static_cast<float>(block));
                engine.set(InputHighPassFrequency, 20.0f + 10.0f * static_cast<float>(block % 9));
            }
            for (std::size_t c = 0; c < 2; ++c)
                at[c] = audio.ptrs[c] + start;
            engine.host.process(at.data(), std::min(blockSize, n - start));
        }
        for (const auto& channel : audio.data)
            out.insert(out.end(), channel.begin(), channel.end());
    }
    Korvel::DSP::ContinuousParameterValue::settledValuesAreConstants = before;
    return out;
}

TEST(EngineSettledValues, PlayAsConstantsWhatTheyPlayedAsBuffers)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        const auto buffers = randomSettingsRun(seed, false);
        const auto constants = randomSettingsRun(seed, true);
        ASSERT_EQ(buffers.size(), constants.size());
        std::size_t differing = 0, first = buffers.size();
        for (std::size_t i = 0; i < buffers.size(); ++i)
            if (!(buffers[i] == constants[i]) && !(std::isnan(buffers[i]) && std::isnan(constants[i])))
            {
                if (differing++ == 0) first = i;
            }
        EXPECT_EQ(differing, 0u) << "seed " << seed << ", first at sample " << first % (buffers.size() / 2)
                                 << " of channel " << first / (buffers.size() / 2);
    }
}

// The blocks' inputs (and the loop's cascade switch), kept from block to block while no value runs, are
// read again after any change: a value set after a long settled stretch (a ramped one, a switch, a discrete
// one) plays from there as a core that reads every block plays it, to the bit, and is heard.
struct KeptConnectionCase
{
    const char* name;
    VeltoParamEnum id;
    float value;
    bool sync;     // the delay reads the synchronised time
    bool pingPong; // the lines cross
};

std::vector<float> keptConnectionRun(const KeptConnectionCase& c, bool kept, bool change)
{
    const bool before = VeltoDSPCore::connectionsKept;
    VeltoDSPCore::connectionsKept = kept;
    std::vector<float> out;
    {
        VeltoEngine engine;
        engine.set(SyncMode, c.sync ? 1.0f : 0.0f);
        engine.set(PingPongState, c.pingPong ? 1.0f : 0.0f);
        engine.set(FreeTime, 30.0f); // echoes within the run
        engine.set(SyncTime, 0.0f); // the shortest note, within the run too
        auto audio = StereoAudio::noise(static_cast<unsigned long>(0.5 * VeltoEngine::kRate), 0.5f, 5);
        const unsigned long blockSize = 64, n = audio.data[0].size();
        std::vector<float*> at(2);
        for (unsigned long start = 0; start < n; start += blockSize)
        {
            if (change && start == static_cast<unsigned long>(0.3 * VeltoEngine::kRate)) engine.set(c.id, c.value);
            for (std::size_t ch = 0; ch < 2; ++ch)
                at[ch] = audio.ptrs[ch] + start;
            engine.host.process(at.data(), std::min(blockSize, n - start));
        }
        for (const auto& channel : audio.data)
            out.insert(out.end(), channel.begin(), channel.end());
    }
    VeltoDSPCore::connectionsKept = before;
    return out;
}

TEST(EngineKeptConnections, AChangeAfterASettledStretchPlaysAsConnectedEveryBlock)
{
    const KeptConnectionCase cases[] = {
        {"input gain", InputGain, -6.0f, false, false},
        {"free time", FreeTime, 45.0f, false, false},
        {"time offset", TimeOffset, 0.5f, false, false},
        {"feedback", Feedback, 0.9f, false, false},
        {"ping-pong stereo", PingPongStereo, 0.2f, false, true},
        {"inertia", Inertia, 300.0f, false, false},
        {"freeze", Freeze, 1.0f, false, false},
        {"kill", Kill, 1.0f, false, false},
        {"dry/wet", DryWet, 0.9f, false, false},
        {"synchronised time", SyncTime, 1.0f, true, false},
        {"cascade switch", CascadeShifterOnOff, 1.0f, false, false},
    };
    for (const auto& c : cases)
    {
        const auto kept = keptConnectionRun(c, true, true);
        const auto connected = keptConnectionRun(c, false, true);
        const auto unchanged = keptConnectionRun(c, true, false);
        ASSERT_EQ(kept.size(), connected.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (std::bit_cast<std::uint32_t>(kept[i]) != std::bit_cast<std::uint32_t>(connected[i])) ++differing;
        EXPECT_EQ(differing, 0u) << c.name;
        EXPECT_NE(kept, unchanged) << c.name << " is not heard";
    }
}

// The limiter and the mix in one pass, while the limiter has nothing to do, play what the two play one after
// the other, to the bit: a quiet signal whose echo of a short loud burst reaches the limiter at every sample
// of a block (the sums stop ahead of it, the limiter takes the block, the mix the rest), with blocks whose
// length leaves a tail shorter than a vector, with the editor shown (the mix reads a copy of the dry signal)
// and at a mix that is not a plain sum. Neither allocates.
struct OnePassRun
{
    std::vector<float> out;
    bool limited = false;        // the limiter reduced something
    unsigned long releasing = 0; // blocks that started and ended with a gain recovering
    std::size_t allocations = 0;
};

// Two renders alike to the bit; otherwise how many samples differ and the first of them.
void expectSameBits(const std::vector<float>& a, const std::vector<float>& b, const std::string& what)
{
    std::size_t differing = 0, first = a.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i]))
        {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << what << ", the first at " << first;
}

// A burst of four loud samples at burstAt into quiet noise, or (burstAt 0) a loud passage of `loud` seconds and
// silence after it, `seconds` long.
OnePassRun limitAndMixRun(bool onePass, unsigned long blockSize, unsigned long burstAt, bool shown, float mix,
                          double seconds = 0.45, double loud = 0.0)
{
    const bool before = VeltoDSPCore::limitAndMixInOnePass;
    VeltoDSPCore::limitAndMixInOnePass = onePass;
    OnePassRun run;
    {
        VeltoEngine engine;
        engine.set(SyncMode, 0.0f);
        engine.set(FreeTime, 30.0f); // the burst's echo within the run
        engine.set(VeltoParamEnum::DryWet, mix);
        engine.host.setEditorShown(shown);
        auto audio = StereoAudio::noise(static_cast<unsigned long>(seconds * VeltoEngine::kRate),
                                        loud > 0.0 ? 1.0f : 0.3f, 9);
        const unsigned long n = audio.data[0].size();
        if (loud > 0.0)
            for (auto& channel : audio.data)
                std::fill(channel.begin() + static_cast<long>(loud * VeltoEngine::kRate), channel.end(), 0.0f);
        else
            for (unsigned long i = burstAt; i < burstAt + 4; ++i)
                audio.data[i % 2][i] = i % 3 == 0 ? -3.0f : 3.0f;
        std::vector<float*> at(2);
        for (unsigned long start = 0, block = 0; start < n; start += blockSize, ++block)
        {
            for (std::size_t ch = 0; ch < 2; ++ch)
                at[ch] = audio.ptrs[ch] + start;
            const bool recovering = engine.core.limiter->getGainState() != 0.0f;
            Korvel::Test::AllocationGuard guard;
            engine.host.process(at.data(), std::min(blockSize, n - start));
            if (block > 0) run.allocations += guard.count();
            run.limited = run.limited || engine.core.limiter->getGainState() != 0.0f;
            if (recovering && engine.core.limiter->getGainState() != 0.0f) ++run.releasing;
        }
        for (const auto& channel : audio.data)
            run.out.insert(run.out.end(), channel.begin(), channel.end());
    }
    VeltoDSPCore::limitAndMixInOnePass = before;
    return run;
}

TEST(EngineLimitAndMix, InOnePassPlayWhatTheyPlayInTurn)
{
    struct Case
    {
        unsigned long blockSize;
        bool shown;
        float mix;
    };
    const Case cases[] = {{64, false, 0.5f}, {61, false, 0.5f}, {64, true, 0.5f}, {64, false, 0.9f}};
    for (const Case& c : cases)
        for (unsigned long burstAt = 0; burstAt < c.blockSize + 3; burstAt += (c.mix != 0.5f ? 5 : c.shown || c.blockSize != 64 ? 3 : 1))
        {
            const std::string what = "blocks of " + std::to_string(c.blockSize) + (c.shown ? ", editor shown" : "") +
                                     ", mix " + std::to_string(c.mix) + ", burst at " + std::to_string(burstAt);
            // Past the heads' glide to the delay after prepare (a third of a second).
            const unsigned long at = static_cast<unsigned long>(0.4 * VeltoEngine::kRate) + burstAt;
            const OnePassRun onePass = limitAndMixRun(true, c.blockSize, at, c.shown, c.mix);
            const OnePassRun inTurn = limitAndMixRun(false, c.blockSize, at, c.shown, c.mix);
            ASSERT_TRUE(onePass.limited) << what << ": the burst's echo does not reach the limiter";
            ASSERT_EQ(onePass.out.size(), inTurn.out.size());
            expectSameBits(onePass.out, inTurn.out, what);
            EXPECT_EQ(onePass.allocations, 0u) << what;
        }
}

// While the limiter glides back after a loud passage, its pass adds the dry signal as it goes: what it plays is what
// the limiter and the mix play in turn, to the bit, through the passage (glides cut short by the next over) and
// the silence after it (one long glide), in blocks of 64, 512 and an odd 61, with the editor shown (the wet signal
// stays limited for its analysis). Neither allocates.
TEST(EngineLimitAndMix, AReleaseAddingAsItGlidesPlaysWhatTheyPlayInTurn)
{
    const struct
    {
        unsigned long blockSize;
        bool shown;
    } cases[] = {{64, false}, {512, false}, {61, false}, {64, true}};
    for (const auto& c : cases)
    {
        const std::string what = "blocks of " + std::to_string(c.blockSize) + (c.shown ? ", editor shown" : "");
        const OnePassRun onePass = limitAndMixRun(true, c.blockSize, 0, c.shown, 0.5f, 1.2, 0.7);
        const OnePassRun inTurn = limitAndMixRun(false, c.blockSize, 0, c.shown, 0.5f, 1.2, 0.7);
        ASSERT_TRUE(onePass.limited) << what;
        // Some 0.2 s of a glide at the least (past the passage's last over).
        ASSERT_GT(onePass.releasing * c.blockSize, static_cast<unsigned long>(0.2 * VeltoEngine::kRate)) << what;
        ASSERT_EQ(onePass.out.size(), inTurn.out.size());
        expectSameBits(onePass.out, inTurn.out, what);
        EXPECT_EQ(onePass.allocations, 0u) << what;
    }
}

// Plays the audio through the engine in blocks, with or without the silence skip, and returns both
// channels one after the other. beforeBlock(start) runs before each block; allocations after the first
// block are counted.
template <class BeforeBlock>
std::vector<float> playInBlocks(VeltoEngine& engine, StereoAudio& audio, unsigned long blockSize, bool skip,
                                BeforeBlock&& beforeBlock, unsigned long& skipped, std::size_t& allocations)
{
    const bool before = VeltoDSPCore::silentBlocksSkipped;
    VeltoDSPCore::silentBlocksSkipped = skip;
    const unsigned long n = audio.data[0].size();
    std::vector<float*> at(2);
    for (unsigned long start = 0, block = 0; start < n; start += blockSize, ++block)
    {
        beforeBlock(start);
        for (std::size_t ch = 0; ch < 2; ++ch)
            at[ch] = audio.ptrs[ch] + start;
        Korvel::Test::AllocationGuard guard;
        engine.host.process(at.data(), std::min(blockSize, n - start));
        if (block > 0) allocations += guard.count();
    }
    skipped = engine.core.getSkippedBlocks();
    VeltoDSPCore::silentBlocksSkipped = before;
    std::vector<float> out;
    for (const auto& channel : audio.data)
        out.insert(out.end(), channel.begin(), channel.end());
    return out;
}

// A silent block whose chain provably plays silence skips the chain: what it plays, and what the engine
// plays after it, are what the chain would have played, to the bit. Without feedback the echoes of a
// burst of noise die out; the delay's stores then hold only zeros and the blocks are skipped, until a
// new delay time (whose glide runs through the chain), another tempo or the next burst. Neither
// allocates.
struct SilenceCase
{
    const char* name;
    unsigned long blockSize;
    bool pingPong;
    bool sync;
};

std::vector<float> silenceRun(const SilenceCase& c, bool skip, unsigned long& skipped,
                              std::size_t& allocations)
{
    VeltoEngine engine;
    engine.set(Feedback, 0.0f);
    engine.set(PingPongState, c.pingPong ? 1.0f : 0.0f);
    engine.set(SyncMode, c.sync ? 1.0f : 0.0f);
    const auto second = static_cast<unsigned long>(VeltoEngine::kRate);
    auto audio = StereoAudio::noise(9 * second, 0.5f, 11);
    for (auto& channel : audio.data)
    {
        std::fill(channel.begin() + second / 5, channel.begin() + 8 * second, 0.0f);
        std::fill(channel.begin() + 8 * second + second / 5, channel.end(), 0.0f);
    }
    return playInBlocks(engine, audio, c.blockSize, skip,
                        [&](unsigned long start)
                        {
                            if (start == 6 * second) engine.set(FreeTime, 300.0f);
                            if (start == 7 * second) engine.host.context.bpm = 90.0;
                        },
                        skipped, allocations);
}

TEST(EngineSilentBlocks, PlayWhatTheChainWouldPlay)
{
    for (const SilenceCase& c :
         {SilenceCase{"512", 512, false, false}, SilenceCase{"64", 64, false, false},
          SilenceCase{"ping-pong", 512, true, false}, SilenceCase{"sync", 256, false, true}})
    {
        unsigned long skipped = 0, none = 0;
        std::size_t allocations = 0;
        const auto chain = silenceRun(c, false, none, allocations);
        const auto skipping = silenceRun(c, true, skipped, allocations);
        EXPECT_EQ(none, 0u) << c.name;
        EXPECT_EQ(allocations, 0u) << c.name;
        // Some two seconds of the silence, less the glide to the new time.
        EXPECT_GT(skipped * c.blockSize, 48000u) << c.name;
        ASSERT_EQ(chain.size(), skipping.size());
        EXPECT_EQ(std::memcmp(chain.data(), skipping.data(), chain.size() * sizeof(float)), 0) << c.name;
        EXPECT_GT(*std::max_element(skipping.begin(), skipping.end()), 0.01f) << c.name; // the echoes play
    }
}

// A fresh engine's stores hold only zeros, and the clear its default state asks for at the first block
// leaves them known to: silence from the start skips the chain from its first blocks on (while the
// heads still glide to the delay time), not only after a whole store of zeros (seconds), and a burst
// after it plays what the chain would have played.
TEST(EngineSilentBlocks, SilenceFromTheStartIsSkippedAtOnce)
{
    for (const unsigned long blockSize : {64ul, 512ul})
    {
        const auto second = static_cast<unsigned long>(VeltoEngine::kRate);
        auto run = [&](bool skip, unsigned long& skipped)
        {
            VeltoEngine engine;
            auto audio = StereoAudio::noise(2 * second, 0.5f, 5);
            for (auto& channel : audio.data)
                std::fill(channel.begin(), channel.begin() + second, 0.0f);
            std::size_t allocations = 0;
            return playInBlocks(engine, audio, blockSize, skip, [](unsigned long) {}, skipped, allocations);
        };
        unsigned long skipped = 0, none = 0;
        const auto chain = run(false, none);
        const auto skipping = run(true, skipped);
        // All but the blocks of the settings' first ramps (some 20 ms), and none after the burst.
        EXPECT_GE(skipped * blockSize, second - 2048) << blockSize;
        EXPECT_LT(skipped, second / blockSize) << blockSize;
        ASSERT_EQ(chain.size(), skipping.size());
        EXPECT_EQ(std::memcmp(chain.data(), skipping.data(), chain.size() * sizeof(float)), 0) << blockSize;
        EXPECT_GT(*std::max_element(skipping.begin(), skipping.end()), 0.01f) << blockSize;
    }
}

// A host that does not process in place hands the engine an output apart from its input: a skipped block writes
// its zeros there, whatever the output held, from the first skipped block on (the heads still glide after
// prepare) and once the heads rest (eight seconds on).
TEST(EngineSilentBlocks, ZerosReachAnOutputApartFromTheInput)
{
    for (const unsigned long blockSize : {64ul, 512ul})
    {
        VeltoEngine engine;
        StereoAudio silence(blockSize);
        auto playApart = [&](const std::string& what)
        {
            StereoAudio input(blockSize), output = StereoAudio::noise(blockSize, 1.0f, 3);
            for (unsigned long c = 0; c < 2; ++c)
            {
                engine.core.inputBuses[0].channels[c] = input.ptrs[c];
                engine.core.outputBuses[0].channels[c] = output.ptrs[c];
            }
            const unsigned long skipped = engine.core.getSkippedBlocks();
            engine.core.processSubBlock(0, blockSize);
            EXPECT_EQ(engine.core.getSkippedBlocks(), skipped + 1) << what;
            for (const auto& channel : output.data)
                for (const float x : channel)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(x), 0u) << what;
        };
        const auto second = static_cast<unsigned long>(VeltoEngine::kRate) / blockSize;
        for (unsigned long b = 0; b < second && engine.core.getSkippedBlocks() == 0; ++b)
            engine.host.process(silence.pointers(), blockSize);
        ASSERT_GT(engine.core.getSkippedBlocks(), 0u) << blockSize;
        playApart(std::to_string(blockSize) + " at the first skip");
        for (unsigned long b = 0; b < 8 * second; ++b)
            engine.host.process(silence.pointers(), blockSize);
        playApart(std::to_string(blockSize) + " at rest");
    }
}

// A silent block skips the chain while the delay's stores hold only zeros, also while the heads glide
// to a new delay (after prepare, or after a new time, tempo or mode): the skip moves their smoothing on
// step for step, so the echoes of what comes after sit where the chain would have put them, to the bit.
// Each case runs the engine with and without the skip on the same input; neither allocates.
struct GlideCase
{
    const char* name;
    unsigned long blockSize;
    double seconds;
    double noiseFrom, noiseTo; // seconds of noise; silence around it
    std::function<void(VeltoEngine&)> setUp;
    double changeAt;                          // seconds; a change during the run (never for a negative time)
    std::function<void(VeltoEngine&)> change;
    double skippedAtLeast;                    // seconds of blocks that skip the chain
};

std::vector<float> glideRun(const GlideCase& c, bool skip, unsigned long& skipped, std::size_t& allocations)
{
    VeltoEngine engine;
    if (c.setUp) c.setUp(engine);
    const auto at = [](double s) { return static_cast<unsigned long>(s * VeltoEngine::kRate); };
    const unsigned long n = at(c.seconds);
    auto audio = StereoAudio::noise(n, 0.5f, 13);
    for (auto& channel : audio.data)
    {
        std::fill(channel.begin(), channel.begin() + at(c.noiseFrom), 0.0f);
        std::fill(channel.begin() + at(c.noiseTo), channel.end(), 0.0f);
    }
    bool changed = c.changeAt < 0.0;
    return playInBlocks(engine, audio, c.blockSize, skip,
                        [&](unsigned long start)
                        {
                            if (!changed && start >= at(c.changeAt))
                            {
                                c.change(engine);
                                changed = true;
                            }
                        },
                        skipped, allocations);
}

TEST(EngineSilentBlocks, GlidingHeadsSkipTheChainAndPlayWhatItWouldPlay)
{
    auto setTime = [](float ms) { return [ms](VeltoEngine& e) { e.set(FreeTime, ms); }; };
    // A slow glide (400 ms of inertia takes seconds to arrive) and a short time: the echoes of the noise
    // play while the heads still glide, so a head that the skip left anywhere else plays other samples.
    auto slow = [](std::function<void(VeltoEngine&)> more = nullptr)
    {
        return [more](VeltoEngine& e)
        {
            e.set(SyncMode, 0.0f);
            e.set(Inertia, 400.0f);
            e.set(FreeTime, 100.0f);
            if (more) more(e);
        };
    };
    auto echoesDie = [](float ms, std::function<void(VeltoEngine&)> more = nullptr)
    {
        return [ms, more](VeltoEngine& e)
        {
            e.set(SyncMode, 0.0f);
            e.set(FreeTime, ms);
            e.set(Feedback, 0.0f);
            e.set(Inertia, 80.0f);
            if (more) more(e);
        };
    };
    auto rested = [](std::function<void(VeltoEngine&)> more = nullptr)
    {
        return [more](VeltoEngine& e)
        {
            e.set(Inertia, 80.0f);
            if (more) more(e);
        };
    };
    const GlideCase cases[] = {
        // From prepare the heads glide from a delay of 0 (a third of a second at the default inertia).
        {"silence from prepare", 512, 1.4, 1.0, 1.1, nullptr, -1.0, nullptr, 0.95},
        {"silence from prepare, slow glide", 512, 1.4, 1.0, 1.1, slow(), -1.0, nullptr, 0.9},
        {"silence from prepare, slow glide, 64", 64, 1.4, 1.0, 1.1, slow(), -1.0, nullptr, 0.9},
        {"host blocks of 100", 100, 1.4, 1.0, 1.1, slow(), -1.0, nullptr, 0.9},
        {"noise during the glide", 512, 1.0, 0.15, 0.2, slow(), -1.0, nullptr, 0.1},
        {"noise during the glide, 64", 64, 1.0, 0.15, 0.2, slow(), -1.0, nullptr, 0.1},
        // Feedback 0: the echoes die, and once the heads can reach only zeros the blocks skip (not only once a
        // whole store of zeros is written, five seconds on).
        {"noise, then silence till the tail dies", 512, 7.5, 0.0, 0.2,
         [](VeltoEngine& e)
         {
             e.set(SyncMode, 0.0f);
             e.set(Feedback, 0.0f);
         },
         6.0, setTime(700.0f), 6.0},
        {"a time change during silence", 512, 2.0, 1.2, 1.3, slow(), 0.6, setTime(40.0f), 1.1},
        {"a time change during silence, 64", 64, 2.5, 1.2, 1.3, slow(), 0.6, setTime(700.0f), 1.1},
        {"a time change, no inertia", 512, 2.0, 1.2, 1.3,
         [](VeltoEngine& e)
         {
             e.set(SyncMode, 0.0f);
             e.set(Inertia, 0.0f);
         },
         0.6, setTime(40.0f), 1.1},
        {"cross-faded heads", 512, 2.0, 1.2, 1.3, slow([](VeltoEngine& e) { e.set(InterpolationMode, 0.0f); }),
         0.6, setTime(40.0f), 1.1},
        {"ping-pong", 256, 2.0, 1.2, 1.3, slow([](VeltoEngine& e) { e.set(PingPongState, 1.0f); }), 0.6,
         setTime(40.0f), 1.1},
        {"a tempo change during silence", 512, 2.0, 1.2, 1.3,
         slow([](VeltoEngine& e) { e.set(SyncMode, 1.0f); }), 0.6, [](VeltoEngine& e) { e.host.context.bpm = 75.0; }, 1.1},
        {"kill during silence", 512, 2.0, 1.2, 1.3, slow([](VeltoEngine& e) { e.set(Kill, 1.0f); }), 0.6,
         [](VeltoEngine& e) { e.set(Kill, 0.0f); }, 1.0},
        // Feedback 0: the echoes die at once, and the skip starts as soon as the heads can reach only zeros,
        // long before a whole store of zeros is written; a longer time (or tempo) then reaches back to the
        // noise, which the chain plays again, and a shorter one glides down past the noise first.
        {"a longer time after the echoes died", 512, 3.0, 0.0, 0.2, echoesDie(100.0f), 1.5, setTime(2000.0f), 1.0},
        {"a longer time after the echoes died, 64", 64, 3.0, 0.0, 0.2, echoesDie(100.0f), 1.5, setTime(1700.0f),
         1.0},
        {"a longer time after the echoes died, ping-pong", 256, 3.0, 0.0, 0.2,
         echoesDie(100.0f, [](VeltoEngine& e) { e.set(PingPongState, 1.0f); }), 1.5, setTime(1900.0f), 1.0},
        {"a shorter time before the echo", 512, 3.0, 0.0, 0.2, echoesDie(1500.0f), 1.0, setTime(100.0f), 1.7},
        {"a slower tempo after the echoes died", 512, 3.0, 0.0, 0.2,
         [](VeltoEngine& e)
         {
             e.set(Feedback, 0.0f);
             e.set(Inertia, 80.0f);
         },
         1.0, [](VeltoEngine& e) { e.host.context.bpm = 30.0; }, 0.7},
        // A whole store of noise first: the skipped blocks' zeros overwrite it where the chain's would, so a
        // longer time reaches zeros there, not the noise of five seconds before.
        {"a longer time after a store of noise", 512, 8.0, 0.0, 5.3, echoesDie(100.0f), 7.0, setTime(2000.0f), 1.2},
        // Changes while the heads rest (the skip then only moves them on), at an inertia whose glides arrive
        // within the silence before and are still on their way when the noise comes: each change reaches the
        // blocks after it at once.
        {"ping-pong switched on at rest", 512, 3.0, 2.2, 2.3, rested(), 1.8,
         [](VeltoEngine& e) { e.set(PingPongState, 1.0f); }, 1.5},
        {"cross-faded heads switched on at rest", 64, 3.0, 2.2, 2.3, rested(), 1.8,
         [](VeltoEngine& e) { e.set(InterpolationMode, 0.0f); }, 1.5},
        {"free time switched on at rest", 512, 3.0, 2.2, 2.3, rested(), 1.8,
         [](VeltoEngine& e) { e.set(SyncMode, 0.0f); }, 1.5},
        {"a tempo change at rest", 64, 3.0, 2.2, 2.3, rested(), 1.8,
         [](VeltoEngine& e) { e.host.context.bpm = 100.0; }, 1.5},
        {"a free time change at rest", 512, 3.0, 2.2, 2.3,
         rested([](VeltoEngine& e) { e.set(SyncMode, 0.0f); }), 1.8, setTime(150.0f), 1.4},
        {"an input gain change at rest", 64, 3.0, 2.2, 2.3, rested(), 1.8,
         [](VeltoEngine& e) { e.set(InputGain, -9.0f); }, 1.5},
        {"a mix change at rest", 512, 3.0, 2.2, 2.3, rested(), 1.8,
         [](VeltoEngine& e) { e.set(VeltoParamEnum::DryWet, 0.9f); }, 1.5},
        {"the transport starts at rest", 512, 3.0, 2.2, 2.3, rested(), 1.8,
         [](VeltoEngine& e) { e.host.transport.isPlaying = true; }, 1.5},
        {"the loop's delay switched on at rest", 512, 3.0, 2.2, 2.3,
         rested([](VeltoEngine& e) { e.setEffects({"FeedbackDelay"}); }), 1.8,
         [](VeltoEngine& e) { e.set(FeedbackDelayState, 1.0f); }, 1.4},
        {"the loop's delay placed at rest", 512, 3.0, 2.2, 2.3,
         rested([](VeltoEngine& e) { e.set(FeedbackDelayState, 1.0f); }), 1.8,
         [](VeltoEngine& e) { e.setEffects({"FeedbackDelay"}); }, 1.4},
        {"input filters switched on at rest", 512, 3.0, 2.2, 2.3, rested(), 1.8,
         [](VeltoEngine& e) { e.set(InputFilterState, 1.0f); }, 1.4},
        {"a clear at rest", 512, 3.0, 2.2, 2.3, rested(), 1.8, [](VeltoEngine& e) { e.core.onStateLoaded(true, false); },
         1.5},
    };
    for (const GlideCase& c : cases)
    {
        unsigned long skipped = 0, none = 0;
        std::size_t allocations = 0;
        const auto chain = glideRun(c, false, none, allocations);
        const auto skipping = glideRun(c, true, skipped, allocations);
        EXPECT_EQ(none, 0u) << c.name;
        EXPECT_EQ(allocations, 0u) << c.name;
        EXPECT_GE(static_cast<double>(skipped * c.blockSize), c.skippedAtLeast * VeltoEngine::kRate) << c.name;
        ASSERT_EQ(chain.size(), skipping.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < chain.size(); ++i)
            if (std::bit_cast<std::uint32_t>(chain[i]) != std::bit_cast<std::uint32_t>(skipping[i])) ++differing;
        EXPECT_EQ(differing, 0u) << c.name;
        // The echoes play after the noise.
        const auto tail = static_cast<std::size_t>(c.noiseTo * VeltoEngine::kRate) + 256;
        float echo = 0.0f;
        for (std::size_t ch = 0; ch < 2; ++ch)
            for (std::size_t i = tail; i < chain.size() / 2; ++i)
                echo = std::max(echo, std::abs(chain[ch * chain.size() / 2 + i]));
        EXPECT_GT(echo, 0.01f) << c.name;
    }
}

// Silence is +0 to the bit: a block holding one -0, subnormal or NaN (which the engine hears as 0) runs
// the chain, and every block plays what it would play without the skip.
TEST(EngineSilentBlocks, OnlyPositiveZerosAreSilence)
{
    const float odds[] = {-0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::quiet_NaN()};
    for (const unsigned long blockSize : {64ul, 512ul})
        for (const float odd : odds)
        {
            const auto second = static_cast<unsigned long>(VeltoEngine::kRate);
            auto run = [&](bool skip, bool poked, unsigned long& skipped)
            {
                const bool before = VeltoDSPCore::silentBlocksSkipped;
                VeltoDSPCore::silentBlocksSkipped = skip;
                VeltoEngine engine;
                StereoAudio audio(second);
                if (poked)
                {
                    audio.data[0][second / 2 + 3] = odd;
                    audio.data[1][second * 7 / 10] = odd;
                }
                audio.run(engine.host, blockSize);
                skipped = engine.core.getSkippedBlocks();
                VeltoDSPCore::silentBlocksSkipped = before;
                return audio.data;
            };
            unsigned long skipped = 0, none = 0, clean = 0;
            const auto chain = run(false, true, none);
            const auto skipping = run(true, true, skipped);
            run(true, false, clean);
            for (std::size_t c = 0; c < 2; ++c)
                EXPECT_EQ(std::memcmp(chain[c].data(), skipping[c].data(), second * sizeof(float)), 0)
                    << blockSize << " " << odd;
            // The poked blocks run; a subnormal goes into the loop, whose stores then hold more than zeros.
            EXPECT_GE(clean - skipped, 2u) << blockSize << " " << odd;
            if (!(odd > 0.0f))
            {
                EXPECT_EQ(clean - skipped, 2u) << blockSize << " " << odd;
            }
        }
}

// The paths the default setting now takes (settled values as constants, a delay read that holds still,
// a limiter with nothing to do, silence) allocate nothing once running, nor does a ramp into them.
TEST(EngineFastPaths, AllocateNothing)
{
    for (const unsigned long blockSize : {64ul, 512ul})
    {
        VeltoEngine engine;
        auto audio = StereoAudio::noise(2 * static_cast<unsigned long>(VeltoEngine::kRate), 0.1f, 3);
        const unsigned long n = audio.data[0].size();
        std::fill(audio.data[0].begin() + n / 2, audio.data[0].end(), 0.0f);
        std::fill(audio.data[1].begin() + n / 2, audio.data[1].end(), 0.0f);
        std::vector<float*> at(2);
        std::size_t allocations = 0;
        for (unsigned long start = 0, block = 0; start < n; start += blockSize, ++block)
        {
            for (std::size_t c = 0; c < 2; ++c)
                at[c] = audio.ptrs[c] + start;
            if (block == 0)
            {
                engine.host.process(at.data(), blockSize);
                continue;
            }
            if (block == 100) engine.set(Feedback, 0.3f); // a ramp, then settled again
            Korvel::Test::AllocationGuard guard;
            engine.host.process(at.data(), std::min(blockSize, n - start));
            allocations += guard.count();
        }
        EXPECT_EQ(allocations, 0u) << "block size " << blockSize;
        EXPECT_TRUE(audio.allFinite());
        EXPECT_GT(audio.peak(), 0.01f);
        EXPECT_EQ(engine.overBorrows(), 0u);
    }
}
} // namespace
