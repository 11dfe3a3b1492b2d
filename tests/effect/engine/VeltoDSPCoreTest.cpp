#include "effect/engine/VeltoDSPCore.h"

#include "dsp/blocks/GranularPitchShifter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/modulation/ModulationManager.h"
#include "effect/engine/VeltoEngineFixture.h"
#include "effect/engine/VeltoRandomManager.h"
#include "plugin/model/PresetManager.h"
#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#if defined(__linux__)
#include "support/ResidentPages.h"
#endif

using namespace Korvel;
using namespace Korvel::DSP;
#if defined(__linux__)
using Korvel::Test::allResident;
using Korvel::Test::residentPages;
#endif

namespace
{
constexpr unsigned long kSecond = 48000;

// Bit-for-bit equality of two sample vectors.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b, unsigned long from = 0)
{
    return a.size() == b.size() &&
           std::memcmp(a.data() + from, b.data() + from, (a.size() - from) * sizeof(float)) == 0;
}

#if defined(__linux__)
// Both channels' stores of the pitch shifter.
std::vector<std::shared_ptr<DelayWrite>> storesOf(const GranularPitchShifter& shifter)
{
    std::vector<std::shared_ptr<DelayWrite>> all;
    for (unsigned long c = 0; c < 2; ++c)
        for (const auto& store : shifter.getChannel(c).writes)
            all.push_back(store);
    return all;
}
#endif
} // namespace

TEST(VeltoDSPCoreConstruction, ChildrenInOrder)
{
    VeltoDSPCore core;
    const auto& children = core.getChildren();
    ASSERT_EQ(children.size(), 8u);
    ASSERT_TRUE(core.hasModulationManager());
    EXPECT_EQ(children[0].get(), core.getModulationManager());
    EXPECT_EQ(children[1], core.inputGain);
    EXPECT_EQ(children[2], core.inputFilters);
    EXPECT_EQ(children[3], core.delay);
    EXPECT_EQ(children[4], core.dryWet);
    EXPECT_EQ(children[5], core.limiter);
    EXPECT_EQ(children[6], core.spectrograms.at(0));
    EXPECT_EQ(children[7], core.spectrograms.at(1));
    // The chain is the delay's, after the delay's own blocks.
    EXPECT_EQ(core.delay->getChildren().back(), core.feedbackChain);
    EXPECT_EQ(core.feedbackChain->getParameterList(), core.getParameterList());

    EXPECT_EQ(core.getMidiHandler(), nullptr);
    EXPECT_EQ(core.getLatency(), 0u);
    EXPECT_EQ(core.getProperties().productId, "krvlvelto");
    EXPECT_EQ(core.getProperties().presetExtension, "krvlvlt");
    EXPECT_TRUE(core.getProperties().presetCategories.empty());
    ASSERT_EQ(core.getProperties().busLayout.inputs.size(), 1u);
    ASSERT_EQ(core.getProperties().busLayout.outputs.size(), 1u);
    EXPECT_EQ(core.getProperties().busLayout.inputs[0].name, "Input");
    EXPECT_EQ(core.getProperties().busLayout.outputs[0].name, "Output");
    EXPECT_EQ(core.requiredWorkBufCount(), (WorkBufCount{0, 1})); // the dry copy; the wet signal has its own
    EXPECT_NE(dynamic_cast<VeltoRandomManager*>(core.getRandomManager()), nullptr);
    EXPECT_EQ(core.getRandomManager()->stateListener, &core);
    EXPECT_TRUE(core.dryWet->fullLevelAtCentre);
    EXPECT_TRUE(core.dryWet->applyExponent);
    EXPECT_EQ(core.dryWet->exponent, 1.5f);
    ASSERT_EQ(core.inputFilters->getFilters().size(), 2u);
    EXPECT_EQ(core.inputFilters->getType(0), BiquadFilterType::HighPass);
    EXPECT_EQ(core.inputFilters->getType(1), BiquadFilterType::LowPass);
    EXPECT_EQ(core.inputFilters->getMode(), FilterGroup::Series);
    // The editor's four effect filter displays bind to these in this order.
    const BiquadFilterType effectFilters[] = {BiquadFilterType::HighPass, BiquadFilterType::LowPass,
                                              BiquadFilterType::BandPass, BiquadFilterType::Peak};
    ASSERT_EQ(core.feedbackChain->filterBlocks.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(core.feedbackChain->filterBlocks[i]->getFilter()->getType(0), effectFilters[i]);
}

#if defined(__GNUC__) && !defined(__clang__)
// Each sub-block's walk calls only the blocks that said they take preProcess or postProcess, so a block
// overriding either without saying so in its constructor would silently never have it run. GCC can name
// the function a virtual call on a given object lands in: every block of the whole tree whose hook is
// not the base's must take that hook itself.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
TEST(VeltoDSPCoreConstruction, EveryBlockWithHooksIsWalked)
{
    using Hook = void (*)(ProcessBlock*, unsigned long);
    VeltoDSPCore core;
    core.init(2, 48000.0f);
    ProcessBlock* plain = core.inputGain.get(); // a block without hooks of its own
    const auto basePre = reinterpret_cast<Hook>(plain->*(&ProcessBlock::preProcess));
    const auto basePost = reinterpret_cast<Hook>(plain->*(&ProcessBlock::postProcess));
    unsigned long blocks = 0, hooked = 0;
    auto visit = [&](auto&& self, ProcessBlock* b) -> void
    {
        ++blocks;
        const bool pre = reinterpret_cast<Hook>(b->*(&ProcessBlock::preProcess)) != basePre;
        const bool post = reinterpret_cast<Hook>(b->*(&ProcessBlock::postProcess)) != basePost;
        if (pre || post) ++hooked;
        if (pre) EXPECT_TRUE(b->takesOwnPreProcess()) << typeid(*b).name();
        if (post) EXPECT_TRUE(b->takesOwnPostProcess()) << typeid(*b).name();
        for (const auto& child : b->getChildren())
            self(self, child.get());
    };
    visit(visit, &core);
    EXPECT_GT(blocks, 200u);
    // The core; it starts and ends the modulation manager's block and has the feedback gate's display reported.
    EXPECT_GE(hooked, 1u);
}
#pragma GCC diagnostic pop
#endif

// Eight modulators with their names and four nodes each, wired to the slots of the wiring table.
TEST(VeltoDSPCoreConstruction, ModulatorsAndNodes)
{
    VeltoDSPCore core;
    struct Group
    {
        std::shared_ptr<Modulator> modulator;
        const VeltoDSPCore::Nodes* nodes;
        const char* name;
        unsigned long slots[4];
    };
    const Group groups[] = {
        {core.macro1, &core.macro1Nodes, "Macro 1", {67, 74, 81, 88}},
        {core.macro2, &core.macro2Nodes, "Macro 2", {96, 103, 110, 117}},
        {core.lfo1, &core.lfo1Nodes, "LFO", {134, 141, 148, 155}},
        {core.lfo2, &core.lfo2Nodes, "LFO", {172, 179, 186, 193}},
        {core.lfo3, &core.lfo3Nodes, "LFO", {210, 217, 224, 231}},
        {core.envelopeFollower1, &core.envelopeFollower1Nodes, "Envelope Follower", {243, 250, 257, 264}},
        {core.envelopeFollower2, &core.envelopeFollower2Nodes, "Envelope Follower", {276, 283, 290, 297}},
        {core.gateModulator, &core.gateModulatorNodes, "Gate", {309, 316, 323, 330}},
    };
    ModulationManager* manager = core.getModulationManager();
    ASSERT_EQ(manager->getModulators().size(), 9u);
    ASSERT_EQ(manager->getNodes().size(), 32u);
    EXPECT_EQ(manager->getModulators()[0], nullptr);

    unsigned long source = 1;
    std::size_t nodeIndex = 0;
    for (const auto& g : groups)
    {
        SCOPED_TRACE(g.name);
        ASSERT_NE(g.modulator, nullptr);
        EXPECT_EQ(manager->getModulators()[source], g.modulator.get());
        EXPECT_EQ(g.modulator->getName(), g.name);
        EXPECT_EQ(g.modulator->getSourceIndex(), source);
        EXPECT_EQ(g.modulator->getNodes().size(), 4u);
        for (std::size_t s = 0; s < 4; ++s)
        {
            const auto& node = (*g.nodes)[s];
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(manager->getNodes()[nodeIndex++], node.get());
            EXPECT_EQ(node->getSourceIndex(), source);
            const auto& p = node->getParameters();
            const unsigned long a = g.slots[s];
            EXPECT_EQ(p.amount, Nullable<unsigned long>(a));
            EXPECT_EQ(p.curve, Nullable<unsigned long>(a + 1));
            EXPECT_EQ(p.polarity, Nullable<unsigned long>(a + 2));
            EXPECT_EQ(p.stereo, Nullable<unsigned long>(a + 3));
            EXPECT_EQ(p.multiplier, Nullable<unsigned long>(a + 4));
            EXPECT_EQ(p.visualizer, Nullable<unsigned long>(a + 5));
            EXPECT_EQ(p.destination, Nullable<unsigned long>(a + 6));
            EXPECT_FALSE(p.source.has_value());
        }
        ++source;
    }
    // Source choosers would list the eight names in order.
    const auto& names = core.getParameterList()->sourceNames;
    ASSERT_EQ(names.size(), 8u);
    EXPECT_EQ(names.front(), "Macro 1");
    EXPECT_EQ(names.back(), "Gate");
}

// The modulators take their own settings through the parameter road.
TEST(VeltoDSPCoreConstruction, ModulatorsHearTheirOwnParameters)
{
    VeltoEngine engine;
    EXPECT_FALSE(engine.core.gateModulator->isFlipped());
    engine.set(GateModulatorFlip, 1.0f);
    EXPECT_TRUE(engine.core.gateModulator->isFlipped());

    // A node's destination choice reaches the node.
    const auto& destinations = engine.core.getModulationManager()->getDestinations();
    engine.set(Lfo2Destination3, 5.0f);
    EXPECT_EQ(engine.core.lfo2Nodes[2]->getDestination(), destinations.at(5));
}

TEST(VeltoDSPCoreReactions, ReactionsAreInForceFromTheFirstPrepare)
{
    VeltoDSPCore core;
    // Construction settings of the blocks, before any reaction.
    EXPECT_TRUE(core.inputFilters->getFilters()[0]->isEnabled());
    EXPECT_FALSE(core.delay->sync.load());

    HeadlessHost host(core);
    host.prepare(48000.0f);
    // The defaults: input filters off, synchronised delay, "Tape" heads.
    EXPECT_FALSE(core.inputFilters->getFilters()[0]->isEnabled());
    EXPECT_FALSE(core.inputFilters->getFilters()[1]->isEnabled());
    EXPECT_TRUE(core.delay->sync.load());
    EXPECT_EQ(core.delay->interpolationMode.load(), DelayRead::kCubic);
    EXPECT_TRUE(core.feedbackChain->delayBlock->getDelay()->sync.load());
    for (const auto& item : core.feedbackChain->items)
        EXPECT_FALSE(item->isEnabled());
}

TEST(VeltoDSPCoreReactions, SwitchesAndChoices)
{
    VeltoEngine engine;
    auto& core = engine.core;
    struct Case
    {
        VeltoParamEnum id;
        float value;
        std::function<bool()> holds;
        const char* what;
    };
    const auto headsAre = [&core](std::int32_t mode)
    {
        if (core.delay->interpolationMode.load() != mode) return false;
        if (core.delay->getLines().empty()) return false;
        for (const auto& line : core.delay->getLines())
            for (const auto& head : line->reads)
                if (head->interpolationMode.load() != mode) return false;
        return true;
    };
    const Case cases[] = {
        {SyncMode, 0.0f, [&] { return !core.delay->sync.load(); }, "Free"},
        {SyncMode, 1.0f, [&] { return core.delay->sync.load(); }, "Sync"},
        {PingPongState, 1.0f, [&] { return core.delay->pingPong.load(); }, "ping-pong on"},
        {PingPongState, 0.0f, [&] { return !core.delay->pingPong.load(); }, "ping-pong off"},
        {PingPongMode, 1.0f, [&] { return core.delay->pingPongMode.load() == 1; }, "Symmetric"},
        {PingPongMode, 0.0f, [&] { return core.delay->pingPongMode.load() == 0; }, "Classic"},
        {InterpolationMode, 0.0f, [&] { return headsAre(DelayRead::kCrossfade); }, "Crossfade: mode 3"},
        {InterpolationMode, 1.0f, [&] { return headsAre(DelayRead::kCubic); }, "Tape: mode 2"},
        {InputFilterState, 1.0f,
         [&]
         {
             return core.inputFilters->getFilters()[0]->isEnabled() &&
                    core.inputFilters->getFilters()[1]->isEnabled();
         },
         "input filters on"},
        {InputFilterState, 0.0f,
         [&]
         {
             return !core.inputFilters->getFilters()[0]->isEnabled() &&
                    !core.inputFilters->getFilters()[1]->isEnabled();
         },
         "input filters off"},
        {DistortionType, 2.0f,
         [&] { return core.feedbackChain->distortionBlock->distortionType.load() == 2; }, "Pow"},
        {DistortionType, 1.0f,
         [&] { return core.feedbackChain->distortionBlock->distortionType.load() == 1; }, "Exp"},
        {FeedbackDelaySyncMode, 0.0f,
         [&] { return !core.feedbackChain->delayBlock->getDelay()->sync.load(); }, "effect delay free"},
        {FeedbackDelaySyncMode, 1.0f, [&] { return core.feedbackChain->delayBlock->getDelay()->sync.load(); },
         "effect delay synchronised"},
    };
    for (const auto& c : cases)
    {
        engine.set(c.id, c.value);
        EXPECT_TRUE(c.holds()) << c.what;
    }
}

TEST(VeltoDSPCoreReactions, EffectStatesSwitchTheirChainItems)
{
    VeltoEngine engine;
    const std::pair<VeltoParamEnum, unsigned long> states[] = {
        {DistortionState, 0},       {DustState, 1},         {FeedbackGateState, 2},  {BitcrushState, 3},
        {ShifterFrequencyState, 4}, {PitchShifterState, 5}, {RingModulatorState, 6}, {FeedbackDelayState, 7},
        {FeedbackUtilityState, 8},  {HighPassState, 9},     {LowPassState, 10},      {BandPassState, 11},
        {PeakFilterState, 12}};
    auto& items = engine.core.feedbackChain->items;
    for (const auto& [id, item] : states)
    {
        SCOPED_TRACE(item);
        engine.set(id, 1.0f);
        EXPECT_TRUE(items.at(item)->isEnabled());
        for (unsigned long other = 0; other < items.size(); ++other)
        {
            if (other != item)
            {
                EXPECT_FALSE(items[other]->isEnabled()) << "item " << other;
            }
        }
        // Off again: the chain clears the effect on the audio thread before it can run again.
        engine.set(id, 0.4f);
        EXPECT_FALSE(items.at(item)->isEnabled());
        EXPECT_TRUE(items.at(item)->isClearPending());
    }
}

#if defined(__linux__)

// Five-second stores cost memory only where something writes them: the main delay's first line is
// backed from the first prepare, ping-pong's line, the effect delay's and the pitch shifter's stores only
// once they are switched on, and never by a load, which clears them without touching them.
TEST(VeltoDSPCoreMemory, LongStoresAreBackedOnlyWhileInUse)
{
    VeltoEngine engine;
    auto audio = StereoAudio::noise(kSecond / 2, 0.5f);
    audio.run(engine.host, 512);
    engine.core.getPresetManager()->loadDefaultPreset();
    audio.run(engine.host, 512);

    const auto& lines = engine.core.delay->getLines();
    ASSERT_EQ(lines.size(), 2u);
    const auto& effectLines = engine.core.feedbackChain->delayBlock->getDelay()->getLines();
    const auto& shifter = *engine.core.feedbackChain->pitchShifterBlock->getPitchShifter();
    auto shifterStores = [&] { return storesOf(shifter); };
    EXPECT_TRUE(allResident(lines[0]->writes));
    EXPECT_EQ(residentPages(lines[1]->writes), 0u);
    for (const auto& line : effectLines)
        EXPECT_EQ(residentPages(line->writes), 0u);
    EXPECT_EQ(residentPages(shifterStores()), 0u);

    engine.set(PingPongState, 1.0f);
    engine.set(FeedbackDelayState, 1.0f);
    engine.set(PitchShifterState, 1.0f);
    EXPECT_TRUE(allResident(lines[1]->writes));
    EXPECT_TRUE(allResident(effectLines[0]->writes));
    EXPECT_TRUE(allResident(shifterStores()));
    EXPECT_EQ(residentPages(effectLines[1]->writes), 0u) << "the effect delay's ping-pong line stays unused";
}

// A core held from backing memory (an instance built and restored before any prepare) writes no store,
// whatever is switched on or made anew meanwhile; releasing the hold backs every store then in use, and
// later switches back theirs at once again.
TEST(VeltoDSPCoreMemory, AHeldCoreBacksItsStoresInUseWhenReleased)
{
    VeltoDSPCore core;
    core.holdMemoryCommit(true);
    HeadlessHost host{core};
    host.prepare(48000.0f);
    host.setParameter(PingPongState, 1.0f);
    host.setParameter(FeedbackDelayState, 1.0f);
    core.applyDeferredChanges();

    const auto& lines = core.delay->getLines();
    ASSERT_EQ(lines.size(), 2u);
    const auto& effectLines = core.feedbackChain->delayBlock->getDelay()->getLines();
    const auto& shifter = *core.feedbackChain->pitchShifterBlock->getPitchShifter();
    auto shifterStores = [&] { return storesOf(shifter); };
    for (const auto& line : lines)
        EXPECT_EQ(residentPages(line->writes), 0u);
    for (const auto& line : effectLines)
        EXPECT_EQ(residentPages(line->writes), 0u);

    core.holdMemoryCommit(false);
    EXPECT_TRUE(allResident(lines[0]->writes));
    EXPECT_TRUE(allResident(lines[1]->writes));
    EXPECT_TRUE(allResident(effectLines[0]->writes));
    EXPECT_EQ(residentPages(effectLines[1]->writes), 0u);
    EXPECT_EQ(residentPages(shifterStores()), 0u);

    host.setParameter(PitchShifterState, 1.0f);
    EXPECT_TRUE(allResident(shifterStores()));
}
#endif

TEST(VeltoDSPCoreReactions, EffectOrderBecomesTheSlotCode)
{
    using Values = DSPCore::StringArrayValues;
    struct Case
    {
        std::vector<std::string> names;
        std::uint32_t code;
    };
    const Case cases[] = {
        {{"FeedbackDelay", "- None -", "FeedbackDust", "- None -", "- None -"}, 136},
        {{"- None -", "- None -", "- None -", "- None -", "- None -"}, 0},
        {{"FeedbackDistortion", "- None -", "- None -", "- None -", "- None -"}, 1},
        {{"- None -", "- None -", "- None -", "- None -", "FeedbackPeakFilter"}, 13},
        {{"FeedbackDistortion", "FeedbackDust", "FeedbackGate", "FeedbackBitcrush", "FeedbackPeakFilter"},
         1u | 2u << 6 | 3u << 12 | 4u << 18 | 13u << 24},
    };
    VeltoEngine engine;
    for (const auto& c : cases)
    {
        engine.setEffects(c.names);
        EXPECT_EQ(engine.core.feedbackChain->orderCode.load(), c.code) << c.names[0];
    }

    // Only the effect order: any other id leaves the code alone; more than five entries stop at five.
    engine.core.stringArrayParameterChanged(Nullable<unsigned long>(64ul), Values{});
    EXPECT_EQ(engine.core.feedbackChain->orderCode.load(), cases[4].code);
    Values six;
    for (unsigned long i = 0; i < 6; ++i)
        six.push_back({Nullable<unsigned long>(i), "x"});
    EXPECT_EQ(VeltoDSPCore::orderCodeFor(six), 1u | 2u << 6 | 3u << 12 | 4u << 18 | 5u << 24);
}

// The dry part of the mix is the untouched input, whatever happens on the wet path.
TEST(VeltoDSPCoreSignal, DryWetZeroGivesTheInputBitForBit)
{
    VeltoEngine engine;
    engine.set(VeltoParamEnum::DryWet, 0.0f);
    engine.set(InputGain, 6.0f);
    engine.set(InputFilterState, 1.0f);
    engine.set(Feedback, 1.25f);
    engine.set(SyncMode, 0.0f);
    engine.set(FreeTime, 5.0f);
    engine.setEffects({"FeedbackDistortion", "FeedbackDust"});
    engine.set(DistortionState, 1.0f);
    engine.set(DustState, 1.0f);
    engine.set(DustDensity, 0.8f);
    StereoAudio settle = StereoAudio::noise(4096, 0.5f, 3); // the mix glides to 0 first
    settle.run(engine.host, 512);

    StereoAudio audio = StereoAudio::noise(kSecond, 0.9f, 4);
    const auto input = audio.data;
    audio.run(engine.host, 512);
    engine.set(Freeze, 1.0f);
    StereoAudio frozen = StereoAudio::noise(kSecond / 2, 0.9f, 5);
    const auto frozenInput = frozen.data;
    frozen.run(engine.host, 333);

    for (unsigned long c = 0; c < 2; ++c)
    {
        EXPECT_TRUE(sameBits(audio.data[c], input[c])) << "channel " << c;
        EXPECT_TRUE(sameBits(frozen.data[c], frozenInput[c])) << "frozen, channel " << c;
    }
}

TEST(VeltoDSPCoreSignal, WetSignalNeverExceedsFullScale)
{
    VeltoEngine engine;
    engine.set(VeltoParamEnum::DryWet, 1.0f);
    engine.set(Feedback, 1.25f);
    engine.set(InputGain, 6.0f);
    engine.set(SyncMode, 0.0f);
    engine.set(FreeTime, 20.0f);
    StereoAudio audio = StereoAudio::noise(2 * kSecond, 1.0f, 6);
    audio.run(engine.host, 512);
    EXPECT_TRUE(audio.allFinite());
    // From the moment the mix is fully wet (its glide takes 20 ms).
    float peak = 0.0f;
    for (const auto& channel : audio.data)
        for (unsigned long i = 2048; i < channel.size(); ++i)
            peak = std::max(peak, std::abs(channel[i]));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.5f) << "the loop is loud, not silent";
}

// A quiet wet signal passes the limiter untouched: the whole wet path is then linear, so half the input
// gives exactly half the output, and the limiter's gain never leaves 0 dB.
TEST(VeltoDSPCoreSignal, QuietWetSignalIsNotLimited)
{
    auto run = [](float amplitude, float& gainState)
    {
        VeltoEngine engine;
        engine.set(VeltoParamEnum::DryWet, 1.0f);
        engine.set(Feedback, 0.5f);
        engine.set(SyncMode, 0.0f);
        engine.set(FreeTime, 30.0f);
        StereoAudio audio = StereoAudio::noise(kSecond / 2, amplitude, 8);
        audio.run(engine.host, 256);
        gainState = engine.core.limiter->getGainState();
        return audio.data;
    };
    float gainFull = 1.0f, gainHalf = 1.0f;
    const auto full = run(0.25f, gainFull);
    const auto half = run(0.125f, gainHalf);
    EXPECT_EQ(gainFull, 0.0f);
    EXPECT_EQ(gainHalf, 0.0f);
    for (unsigned long c = 0; c < 2; ++c)
        for (unsigned long i = 0; i < full[c].size(); ++i)
            ASSERT_EQ(half[c][i], full[c][i] * 0.5f) << "channel " << c << " sample " << i;
}

// The input gain and filters act on the delayed path only.
TEST(VeltoDSPCoreSignal, InputGainActsOnTheDelayedSignalOnly)
{
    auto run = [](float gainDb)
    {
        VeltoEngine engine;
        engine.set(VeltoParamEnum::DryWet, 0.5f);
        engine.set(InputGain, gainDb);
        engine.set(SyncMode, 0.0f);
        engine.set(FreeTime, 100.0f);
        engine.set(Feedback, 0.0f);
        StereoAudio settle(kSecond / 4); // the heads glide to the new time first
        settle.run(engine.host, 512);
        StereoAudio audio(kSecond / 4);
        audio.data[0][0] = 0.5f;
        audio.data[1][0] = 0.5f;
        audio.run(engine.host, 512);
        return audio.data[0];
    };
    const auto unity = run(0.0f);
    const auto quieter = run(-20.0f);
    EXPECT_EQ(unity[0], quieter[0]) << "the dry impulse is not gained";
    // The echo 100 ms later is 20 dB down.
    float echoUnity = 0.0f, echoQuieter = 0.0f;
    for (unsigned long i = 100; i < unity.size(); ++i)
    {
        echoUnity = std::max(echoUnity, std::abs(unity[i]));
        echoQuieter = std::max(echoQuieter, std::abs(quieter[i]));
    }
    ASSERT_GT(echoUnity, 0.1f);
    EXPECT_NEAR(echoQuieter / echoUnity, 0.1f, 0.01f);
}

// Switched on at their defaults (30 Hz to 10 kHz) the input filters band-limit the delayed signal.
TEST(VeltoDSPCoreSignal, InputFiltersBandLimitTheDelayedSignal)
{
    auto wetTones = [](bool filtersOn)
    {
        VeltoEngine engine;
        engine.set(VeltoParamEnum::DryWet, 1.0f);
        engine.set(InputFilterState, filtersOn ? 1.0f : 0.0f);
        engine.set(Feedback, 0.0f);
        engine.set(SyncMode, 0.0f);
        engine.set(FreeTime, 10.0f);
        const unsigned long n = kSecond / 2;
        const auto low = Korvel::Test::sine(1000.0, VeltoEngine::kRate, n, 0.25);
        const auto high = Korvel::Test::sine(15000.0, VeltoEngine::kRate, n, 0.25);
        StereoAudio audio(n);
        for (unsigned long c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < n; ++i)
                audio.data[c][i] = low[i] + high[i];
        audio.run(engine.host, 512);
        const float* tail = audio.data[0].data() + n / 2; // well after the echo has started
        return std::make_pair(Korvel::Test::measureTone(tail, n / 2, 1000.0, VeltoEngine::kRate).amplitude,
                              Korvel::Test::measureTone(tail, n / 2, 15000.0, VeltoEngine::kRate).amplitude);
    };
    const auto [lowOff, highOff] = wetTones(false);
    const auto [lowOn, highOn] = wetTones(true);
    EXPECT_NEAR(lowOff, 0.25, 0.01) << "off: the filters leave the wet signal alone";
    EXPECT_NEAR(highOff, 0.25, 0.01);
    EXPECT_NEAR(lowOn, 0.25, 0.02);
    EXPECT_LT(highOn, 0.5 * highOff) << "the low-pass at 10 kHz";
}

// Entry 0 analyses the untouched input and entry 1 the limited wet signal, and only while an editor is
// shown: each equals a spectrogram fed that signal directly.
TEST(VeltoDSPCoreSignal, SpectraFollowTheEditor)
{
    VeltoEngine engine;
    engine.set(VeltoParamEnum::DryWet, 1.0f); // the output is then the wet signal itself
    engine.set(InputGain, -12.0f);
    engine.set(Feedback, 0.6f);
    const auto& dry = engine.core.spectrograms[0]->getOutput();
    const auto& wet = engine.core.spectrograms[1]->getOutput();
    const std::vector<float> untouched(dry.magnitudes, dry.magnitudes + *dry.count);

    StereoAudio hidden = StereoAudio::noise(kSecond / 2, 0.5f, 11);
    hidden.run(engine.host, 512);
    dry.update();
    wet.update();
    EXPECT_TRUE(std::equal(untouched.begin(), untouched.end(), dry.magnitudes)) << "no editor, no analysis";
    EXPECT_TRUE(std::equal(untouched.begin(), untouched.end(), wet.magnitudes));

    auto reference = [](std::shared_ptr<Spectrogram> s)
    {
        s->setSumChannels(true);
        auto kit = std::make_unique<Korvel::Test::BlockTestKit>(s, 2, VeltoEngine::kRate);
        s->setHasUI(true);
        return kit;
    };
    auto dryReference = std::make_shared<Spectrogram>();
    auto wetReference = std::make_shared<Spectrogram>();
    auto dryKit = reference(dryReference);
    auto wetKit = reference(wetReference);

    engine.host.setEditorShown(true);
    StereoAudio shown = StereoAudio::noise(kSecond / 2, 0.5f, 12);
    const auto input = shown.data;
    shown.run(engine.host, 512);
    for (unsigned long start = 0; start < input[0].size(); start += 512)
    {
        const unsigned long n = std::min<unsigned long>(512, input[0].size() - start);
        float* in[2] = {const_cast<float*>(input[0].data()) + start,
                        const_cast<float*>(input[1].data()) + start};
        float* out[2] = {shown.data[0].data() + start, shown.data[1].data() + start};
        SpectrogramData d;
        d.bus.channelBuffers = in;
        dryKit->runBlock(n,
                         [&] { dryReference->processBlock(d, n, dryReference->getDefaultChannelRange(d)); });
        d.bus.channelBuffers = out;
        wetKit->runBlock(n,
                         [&] { wetReference->processBlock(d, n, wetReference->getDefaultChannelRange(d)); });
    }
    const auto& dryExpected = dryReference->getOutput();
    const auto& wetExpected = wetReference->getOutput();
    for (const auto* output : {&dry, &wet, &dryExpected, &wetExpected})
        output->update();
    ASSERT_EQ(*dry.count, *dryExpected.count);
    EXPECT_FALSE(std::equal(untouched.begin(), untouched.end(), dry.magnitudes)) << "analysed";
    EXPECT_TRUE(std::equal(dry.magnitudes, dry.magnitudes + *dry.count, dryExpected.magnitudes));
    EXPECT_TRUE(std::equal(wet.magnitudes, wet.magnitudes + *wet.count, wetExpected.magnitudes));

    // Closing the editor stops the feed and keeps what was shown.
    engine.host.setEditorShown(false);
    const std::vector<float> last(wet.magnitudes, wet.magnitudes + *wet.count);
    StereoAudio after = StereoAudio::noise(kSecond / 4, 0.5f, 13);
    after.run(engine.host, 512);
    wet.update();
    EXPECT_TRUE(std::equal(last.begin(), last.end(), wet.magnitudes));
}

// The feedback gate's display is reported by the core (with the modulators'): an editor shown is heard by the
// list from the next block, on the audio thread, and so is its end, once, whether or not the gate plays.
TEST(VeltoDSPCoreSignal, TheFeedbackGatesDisplayStartsAndEndsWithTheEditor)
{
    VeltoEngine engine;
    GateBlock* gate = engine.core.feedbackChain->gateBlock.get();
    auto& shownList = engine.core.getParameterList()->visualizedValues;
    StereoAudio audio = StereoAudio::noise(512, 0.5f, 21);
    for (const bool gateOn : {false, true})
    {
        engine.set(FeedbackGateState, gateOn ? 1.0f : 0.0f);
        const std::string what = gateOn ? "gate on" : "gate off";
        engine.host.setEditorShown(true);
        EXPECT_FALSE(shownList.contains(gate)) << what << ": the editor's thread only flags the display";
        audio.run(engine.host, 64);
        EXPECT_TRUE(shownList.contains(gate)) << what;
        EXPECT_EQ(gate->value.state.load(), VisualizableValue::kShown) << what;
        engine.host.setEditorShown(false);
        audio.run(engine.host, 64);
        EXPECT_FALSE(shownList.contains(gate)) << what;
        EXPECT_EQ(gate->value.state.load(), VisualizableValue::kNotShown) << what << ": the end is reported once";
    }
}

// Randomise through the host: the product's rules, the reactions to what it changed, one undo step.
TEST(VeltoDSPCoreSignal, RandomiseReachesTheBlocksAndUndoesInOneStep)
{
    VeltoEngine engine;
    engine.core.getHistoryManager()->beginNewStep();
    engine.set(Feedback, 0.9f);
    const float feedbackBefore = engine.raw(Feedback);

    std::srand(2024);
    engine.host.randomize();
    for (unsigned long item = 0; item < engine.core.feedbackChain->items.size(); ++item)
    {
        if (item != FeedbackProcessBlock::kUtility)
        {
            EXPECT_TRUE(engine.core.feedbackChain->items[item]->isEnabled()) << "item " << item;
        }
    }
    EXPECT_TRUE(engine.core.isClearRequested());
    EXPECT_EQ(engine.host.getHostValue(Feedback), engine.raw(Feedback));

    StereoAudio audio = StereoAudio::noise(kSecond / 4, 0.5f, 14);
    audio.run(engine.host, 512);
    EXPECT_TRUE(audio.allFinite());
    EXPECT_FALSE(engine.core.isClearRequested()) << "the blocks cleared the tree";

    engine.host.undo();
    EXPECT_EQ(engine.raw(Feedback), feedbackBefore);
    for (const auto& item : engine.core.feedbackChain->items)
        EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(engine.core.feedbackChain->orderCode.load(), 0u);
}

// Ten seconds of stereo through everything at once, with an editor shown and without one: finite, no
// allocation once running, pool within what the tree declared.
TEST(VeltoDSPCoreSignal, WholeEngineFullyLoaded)
{
    for (const bool editor : {true, false})
    {
        SCOPED_TRACE(editor ? "editor shown" : "no editor");
        VeltoEngine engine;
        engine.loadFully();
        engine.host.setEditorShown(editor);
        EXPECT_NE(engine.core.feedbackChain->orderCode.load(), 0u);
        for (const auto* nodes :
             {&engine.core.macro1Nodes, &engine.core.lfo3Nodes, &engine.core.gateModulatorNodes})
            for (const auto& node : *nodes)
                EXPECT_NE(node->getDestination(), nullptr);

        const unsigned long blockSize = 512;
        StereoAudio audio = StereoAudio::noise(10 * kSecond, 0.5f, 15);
        float* at[2];
        std::size_t allocations = 0;
        for (unsigned long start = 0; start < audio.data[0].size(); start += blockSize)
        {
            at[0] = audio.data[0].data() + start;
            at[1] = audio.data[1].data() + start;
            const unsigned long n = std::min(blockSize, audio.data[0].size() - start);
            if (start == 0)
            {
                engine.host.process(at, n); // takes over the processing order and node sets
                continue;
            }
            Korvel::Test::AllocationGuard guard;
            engine.host.process(at, n);
            allocations += guard.count();
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_TRUE(audio.allFinite());
        EXPECT_GT(audio.peak(), 0.0f);
        EXPECT_EQ(engine.overBorrows(), 0u);
        if (editor)
            EXPECT_GT(engine.host.visualisedValues, 0u) << "the editor is shown values";
        else
            EXPECT_EQ(engine.host.visualisedValues, 0u) << "nothing is worked out to be shown";
    }
}

// Input samples that are not finite count as silence: the engine plays exactly what a twin plays that
// hears 0 in their place, at default settings, with everything in use, with a delay inside the loop
// (where a NaN would otherwise circulate for ever) and with the loop frozen while they arrive.
TEST(VeltoDSPCoreSignal, NonFiniteInputSamplesCountAsSilence)
{
    enum Setting
    {
        Default,
        Loaded,
        DelayInTheLoop,
        Frozen
    };
    const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    for (const Setting setting : {Default, Loaded, DelayInTheLoop, Frozen})
        for (const float bad : kBad)
        {
            std::vector<std::vector<float>> outputs[2]; // poisoned, twin
            for (int e = 0; e < 2; ++e)
            {
                VeltoEngine engine;
                if (setting == Loaded) engine.loadFully();
                if (setting == DelayInTheLoop)
                {
                    engine.setEffects({"FeedbackDelay"});
                    engine.set(FeedbackDelayState, 1.0f);
                }
                engine.set(Feedback, 0.75f);
                engine.set(SyncMode, 0.0f);
                engine.set(FreeTime, 10.0f);
                StereoAudio before = StereoAudio::noise(4096, 0.5f, 21);
                before.run(engine.host, 512);

                if (setting == Frozen) engine.set(Freeze, 1.0f);
                StereoAudio poisoned = StereoAudio::noise(4096, 0.5f, 22);
                // Blocks with one channel silent beside a bad sample in the other: each read on its own.
                std::fill(poisoned.data[0].begin() + 3072, poisoned.data[0].begin() + 3584, 0.0f);
                std::fill(poisoned.data[1].begin() + 3584, poisoned.data[1].end(), 0.0f);
                for (const auto [c, i] : {std::pair{0, 100}, {1, 2300}, {1, 2301}, {1, 3100}, {0, 3700}})
                    poisoned.data[c][i] = e == 0 ? bad : 0.0f;
                poisoned.run(engine.host, 512);
                engine.set(Freeze, 0.0f);

                StereoAudio after = StereoAudio::noise(kSecond, 0.5f, 23);
                after.run(engine.host, 512);
                outputs[e] = poisoned.data;
                for (unsigned long c = 0; c < 2; ++c)
                    outputs[e][c].insert(outputs[e][c].end(), after.data[c].begin(), after.data[c].end());
            }
            for (unsigned long c = 0; c < 2; ++c)
                EXPECT_TRUE(sameBits(outputs[0][c], outputs[1][c])) << "setting " << setting << ", " << bad;
        }
}

// The same with one channel and with three, where the channels are read in pairs and one alone: a bad
// sample in any channel, with the others playing, silent or bad too, plays what 0 in its place plays.
TEST(VeltoDSPCoreSignal, NonFiniteInputSamplesCountAsSilenceInEveryChannel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const unsigned long channels : {1ul, 3ul})
        for (unsigned long bad = 0; bad < channels; ++bad)
            for (const bool othersSilent : {false, true})
            {
                std::vector<std::vector<float>> outputs[2]; // poisoned, twin
                for (int e = 0; e < 2; ++e)
                {
                    VeltoDSPCore core;
                    HeadlessHost host(core, channels);
                    host.prepare(VeltoEngine::kRate);
                    host.setParameter(Feedback, 0.75f);
                    host.setParameter(SyncMode, 0.0f);
                    host.setParameter(FreeTime, 10.0f);
                    StereoAudio audio = StereoAudio::noise(4096, 0.5f, 31);
                    audio.data.resize(channels, audio.data[0]);
                    audio.ptrs.clear();
                    for (auto& channel : audio.data)
                        audio.ptrs.push_back(channel.data());
                    for (unsigned long c = 0; c < channels; ++c)
                        if (c != bad && othersSilent) std::fill(audio.data[c].begin(), audio.data[c].end(), 0.0f);
                    audio.data[bad][700] = e == 0 ? nan : 0.0f;
                    if (channels == 3) audio.data[(bad + 1) % 3][1500] = e == 0 ? nan : 0.0f;
                    audio.run(host, 512);
                    outputs[e] = audio.data;
                }
                for (unsigned long c = 0; c < channels; ++c)
                    EXPECT_TRUE(sameBits(outputs[0][c], outputs[1][c]))
                        << channels << " channels, bad in " << bad << (othersSilent ? ", others silent" : "")
                        << ", channel " << c;
            }
}

// An impulse in the very first block is echoed, and every block size plays it alike; the same after a
// preset load while the loop rings, which forgets the old echoes but not the next block's input. The
// clear a preset or state load asks for is done at the start of the next block.
TEST(VeltoDSPCoreSignal, FirstBlockAfterALoadIsEchoedAlikeAtEveryBlockSize)
{
    auto settle = [](VeltoEngine& engine)
    {
        engine.set(SyncMode, 0.0f);
        engine.set(FreeTime, 21.0f);
        engine.set(Feedback, 0.9f);
        engine.set(PingPongState, 1.0f);
    };
    auto impulseResponse = [&](unsigned long blockSize, bool afterALoad)
    {
        VeltoEngine engine;
        settle(engine);
        if (afterALoad)
        {
            StereoAudio ringing = StereoAudio::noise(kSecond / 4, 0.5f, 51);
            ringing.run(engine.host, blockSize);
            engine.core.getPresetManager()->loadDefaultPreset();
            settle(engine);
        }
        StereoAudio audio(kSecond / 2);
        audio.data[0][0] = audio.data[1][0] = 1.0f;
        audio.run(engine.host, blockSize);
        return audio.data;
    };
    // 21 ms: the first echo.
    auto largest = [](const std::vector<std::vector<float>>& audio, unsigned long from, unsigned long to)
    {
        float result = 0.0f;
        for (const auto& channel : audio)
            for (unsigned long i = from; i < to; ++i)
                result = std::max(result, std::abs(channel[i]));
        return result;
    };
    for (const bool afterALoad : {false, true})
    {
        const auto reference = impulseResponse(512, afterALoad);
        EXPECT_GT(largest(reference, 1000, reference[0].size()), 0.05f);
        if (afterALoad) EXPECT_EQ(largest(reference, 1, 1000), 0.0f) << "the old echoes are gone";
        for (const unsigned long blockSize : {1ul, 17ul, 64ul, 4096ul, 8192ul})
        {
            const auto output = impulseResponse(blockSize, afterALoad);
            float difference = 0.0f;
            for (unsigned long c = 0; c < 2; ++c)
                for (unsigned long i = 0; i < output[c].size(); ++i)
                    difference = std::max(difference, std::abs(output[c][i] - reference[c][i]));
            // What differs is the float rounding of work done once per block (and, after a load, of states
            // a load does not reset, such as the modulators' phases): a few hundred-thousandths at most.
            EXPECT_LT(difference, 1.0e-4f)
                << "block size " << blockSize << (afterALoad ? ", after a load" : "");
        }
    }
}

// A host may set parameters or restore a state between its prepare and the first block (the prepare
// settles the values and does the clear the construction asked for): the engine then plays, to the bit,
// what it plays when they came before the prepare, and each of them is heard.
TEST(VeltoDSPCoreFirstBlock, WhatAHostSetsBeforeTheFirstBlockPlaysAsIfSetBeforeThePrepare)
{
    using Apply = void (*)(VeltoDSPCore&, HeadlessHost&);
    const struct
    {
        const char* name;
        Apply apply;
    } cases[] = {
        {"time and feedback",
         [](VeltoDSPCore&, HeadlessHost& host)
         {
             host.setParameter(SyncMode, 0.0f);
             host.setParameter(FreeTime, 40.0f);
             host.setParameter(Feedback, 0.8f);
         }},
        {"mix and input gain",
         [](VeltoDSPCore&, HeadlessHost& host)
         {
             host.setParameter(VeltoParamEnum::DryWet, 0.9f);
             host.setParameter(InputGain, -6.0f);
         }},
        {"ping-pong and an effect in the loop",
         [](VeltoDSPCore& core, HeadlessHost& host)
         {
             auto* order = dynamic_cast<StringArrayParameter*>(
                 core.getParameterList()->ownedParameters.at(FeedbackEffects).get());
             order->setValues({order->allValues.at(0)}); // distortion
             host.setParameter(DistortionState, 1.0f);
             host.setParameter(DistortionAmount, 0.6f);
             host.setParameter(PingPongState, 1.0f);
         }},
        {"short echoes, then a state load's clear",
         [](VeltoDSPCore& core, HeadlessHost& host)
         {
             host.setParameter(SyncMode, 0.0f);
             host.setParameter(FreeTime, 60.0f);
             core.onStateLoaded(true, false);
         }},
    };
    const auto render = [](Apply apply, bool beforePrepare)
    {
        VeltoDSPCore core;
        HeadlessHost host(core);
        if (apply != nullptr && beforePrepare) apply(core, host);
        host.prepare(48000.0f, 512);
        if (apply != nullptr && !beforePrepare) apply(core, host);
        // Long enough for the echoes at the default time.
        StereoAudio audio = StereoAudio::noise(kSecond, 0.5f, 3);
        audio.run(host, 512);
        return audio.data;
    };
    const auto untouched = render(nullptr, false);
    for (const auto& c : cases)
    {
        const auto before = render(c.apply, true);
        EXPECT_NE(before, untouched) << c.name;
        EXPECT_EQ(render(c.apply, false), before) << c.name;
    }
}

// The echoes of a second of noise at the default settings die away through the smallest floats about half
// a minute later: they reach the host as silence, not as half a million subnormal samples (slow to
// compute on most processors, and handed to everything after the plug-in).
TEST(VeltoDSPCoreSignal, ADecayingTailEndsInSilenceNotSubnormals)
{
    VeltoEngine engine;
    auto audio = StereoAudio::noise(48000, 0.5f, 7);
    audio.run(engine.host, 512);
    unsigned long subnormal = 0;
    for (int second = 0; second < 40; ++second)
    {
        StereoAudio silence(48000);
        silence.run(engine.host, 512);
        for (const auto& channel : silence.data)
            for (float x : channel)
                subnormal += std::fpclassify(x) == FP_SUBNORMAL ? 1 : 0;
    }
    EXPECT_EQ(subnormal, 0u);
}

// What the message thread does to a playing engine, done while it plays: effects switched on and off, the
// chain reordered, presets loaded and randomised, the editor opening and closing. The audio stays finite
// and bounded; under ThreadSanitizer (scripts/test-tsan) every cross-thread access is checked.
TEST(VeltoDSPCoreConcurrent, TogglesReordersAndLoadsWhileProcessing)
{
    VeltoEngine engine;
    engine.loadFully();
    std::atomic<bool> running{true};
    std::atomic<bool> healthy{true};
    std::thread audio(
        [&]
        {
            auto noise = StereoAudio::noise(512, 0.5f, 3);
            while (running.load())
            {
                auto block = noise;
                block.run(engine.host, 512);
                if (!block.allFinite() || block.peak() > 16.0f) healthy = false;
            }
        });

    const std::vector<std::vector<std::string>> orders = {
        {"FeedbackDistortion", "FeedbackDelay", "FeedbackGate"},
        {"FeedbackLowPass", "- None -", "FeedbackDistortion", "FeedbackPitchShifter", "FeedbackDelay"},
        {}};
    const VeltoParamEnum switches[] = {DistortionState, FeedbackDelayState, PitchShifterState,
                                       FeedbackGateState, LowPassState, CascadeShifterOnOff, InputFilterState};
    auto* presets = engine.core.getPresetManager();
    for (int round = 0; round < 60; ++round)
    {
        for (std::size_t i = 0; i < std::size(switches); ++i)
            engine.set(switches[i], static_cast<float>((round + i) % 2));
        engine.setEffects(orders[static_cast<std::size_t>(round) % orders.size()]);
        if (round % 10 == 3) presets->loadDefaultPreset();
        if (round % 10 == 7) engine.host.randomize();
        if (round % 10 == 5) engine.host.setEditorShown(round % 20 == 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    running = false;
    audio.join();
    EXPECT_TRUE(healthy.load());
}
