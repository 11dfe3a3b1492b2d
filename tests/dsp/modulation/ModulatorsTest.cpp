/*
 * Runs macros, LFOs, gates and envelope followers by hand, without a plugin core, and checks their
 * output samples, the parameter changes they accept and the ids they list. ValuesOnly does the
 * core's share for the parameters, and StandaloneModulator ties one modulator to such a list: its
 * run() advances the parameters by a block and then processes the modulator over the same block.
 * Two tests need a full ModulationRig or a pair of modulators run side by side instead. The later
 * part registers the same kinds for the shared extreme-input test while static objects are being
 * initialised.
 */
#include "ModulationFixture.h"

#include "dsp/blocks/Phasor.h"
#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
using F = ModulationFixtureList;

// Modulators take their ids as Nullable, so that an unset id differs from id 0, while the fixture
// holds plain numbers.
Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// The parameters of a fixture list, ready to be read by blocks outside a core: initialised once, then
// advanced block by block as the core would. Ramps take one sample.
struct ValuesOnly
{
    ValuesOnly() : fixture(0.0f)
    {
        // Two channels at 48 kHz, in step with the two-channel audio of StandaloneModulator. This
        // has to happen before the first advance().
        for (auto* p : fixture.list->parameters)
            p->parameterValue->init(2, 48000.0);
    }
    // Call this before the advance() of the block that is to see the value;
    // StandaloneModulator::run() advances first, so setting a value between two runs is enough.
    void set(unsigned long index, float v) { fixture.parameter(index).parameterValue->setValue(v); }
    // Due once per block and before the modulator runs, with that block's length, since the
    // modulators read the values this leaves behind. A second call for the same block would move
    // ramps on twice.
    void advance(unsigned long n)
    {
        for (auto* p : fixture.list->parameters)
            p->parameterValue->process(n);
    }
    ModulationFixtureList fixture;
};

// One modulator alone in a test tree, with its own audio input and per-channel or shared output.
struct StandaloneModulator
{
    // The kit is built from the return value of prepared(), which gives the modulator its
    // parameter list first. Building the kit straight from m would hand it a modulator without a
    // list.
    explicit StandaloneModulator(std::shared_ptr<Modulator> m, ValuesOnly& v)
        : values(v), modulator(m), kit(prepared(m, v))
    {
    }
    // Static because it runs while the object is still being constructed. It passes the same
    // pointer through, so the kit and the modulator member share one object.
    static std::shared_ptr<Modulator> prepared(std::shared_ptr<Modulator> m, ValuesOnly& v)
    {
        m->initParameterList(v.fixture.list);
        return m;
    }
    // Runs one block; returns channel 0 of the output.
    std::vector<float> run(unsigned long n, bool perChannel = true)
    {
        ModulatorData d;
        d.input = input.bus();
        // The shared form offers one buffer, channel 0's, and goes with the range {0, 0}. The
        // range includes its end, so {0, 1} below means both channels.
        d.output = perChannel ? output.bus() : output.singleBus(0);
        // The parameters move first, so that the block reads this block's values and not those of
        // the last one.
        values.advance(n);
        kit.runBlock(n,
                     [&] {
                         modulator->processBlock(
                             d, n, perChannel ? Range<unsigned long>{0, 1} : Range<unsigned long>{0, 0});
                     });
        // A copy, because the next run writes into the same output buffer.
        return {output.data[0].begin(), output.data[0].begin() + static_cast<long>(n)};
    }

    // Held by reference, so the ValuesOnly has to outlive this object; the tests declare it first.
    ValuesOnly& values;
    std::shared_ptr<Modulator> modulator;
    BlockTestKit kit;
    TestAudio input{2};
    TestAudio output{2, kPoolBufferSize, -7.0f};
};
} // namespace

TEST(Macro, CopiesItsValueToEveryChannel)
{
    auto macro = std::make_shared<Macro>();
    BlockTestKit kit(macro);
    TestAudio out(2, kPoolBufferSize, -1.0f);
    MacroData d;
    d.output = out.bus();
    // No buffer is bound here, so the value is constant over the block and the comparison below
    // can be exact.
    d.value.value = 0.3f;
    kit.runBlock(64, [&] { macro->processBlock(d, 64, {0, 1}); });
    for (const auto& channel : out.data)
        EXPECT_TRUE(std::all_of(channel.begin(), channel.begin() + 64, [](float x) { return x == 0.3f; }));

    // A ramping value shows as the ramp, per channel.
    TestParameter ramp = TestParameter::perChannel({{0.1f, 0.2f, 0.3f}, {0.6f, 0.5f, 0.4f}});
    ramp.bind(d.value);
    // Three samples, because the ramp holds three values per channel. The last sample of channel 0
    // is 0.3 and the first of channel 1 is 0.6; had channel 1 been given channel 0's ramp, it
    // would start at 0.1.
    kit.runBlock(3, [&] { macro->processBlock(d, 3, {0, 1}); });
    EXPECT_EQ(out.data[0][2], 0.3f);
    EXPECT_EQ(out.data[1][0], 0.6f);
}

TEST(MacroModulator, OutputsTheMacroParameterPerSample)
{
    ValuesOnly values;
    StandaloneModulator s(std::make_shared<MacroModulator>("Macro 1", at(values.fixture.macros[0])), values);
    values.set(values.fixture.macros[0], 0.3f);
    // This block is thrown away: it takes the parameter's one-sample ramp to 0.3, so that the
    // blocks below can be compared exactly from their first sample.
    s.run(64);
    for (bool perChannel : {true, false})
    {
        const auto y = s.run(256, perChannel);
        EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float x) { return x == 0.3f; }));
    }
    // Channel 1 was filled by the first pass, the one with per-channel output. Index 255 is the
    // last sample of that 256-sample block and lies beyond the 64 samples of the settling run.
    EXPECT_EQ(s.output.data[1][255], 0.3f);
    // A macro has no visualiser and takes no parameter changes of its own.
    EXPECT_FALSE(s.modulator->id.has_value());
    // False means that the modulator did not take the change: the value reaches it through the
    // parameter list, as the blocks above show.
    EXPECT_FALSE(s.modulator->parameterChanged(at(values.fixture.macros[0]), 1.0f));
}

TEST(LfoModulator, MapsTheLfoOntoZeroToOne)
{
    ValuesOnly values;
    const LfoIds& ids = values.fixture.lfos[0];
    auto lfo = std::make_shared<LfoModulator>("LFO", ids.parameters());
    StandaloneModulator s(lfo, values);
    EXPECT_FALSE(lfo->shouldProcessMono());
    EXPECT_EQ(lfo->value.displayCentre, 0.5f);

    // A slow square sits at -1 and +1 most of the time: 0 and 1 after the mapping.
    lfo->parameterChanged(at(ids.waveform), 4.0f);
    values.set(ids.freeRate, 2.0f);
    // Both start at the opposite end of the range, so the checks after the loop pass only if the
    // output really came near 0 and near 1.
    float low = 1.0f, high = 0.0f;
    // 100 blocks of 480 samples make 48000, one second at 48 kHz, which gives the slow square time
    // to reach both levels.
    for (int block = 0; block < 100; ++block)
        for (float x : s.run(480))
        {
            ASSERT_GE(x, 0.0f);
            ASSERT_LE(x, 1.0f);
            low = std::min(low, x);
            high = std::max(high, x);
        }
    EXPECT_NEAR(low, 0.0f, 1e-3f);
    EXPECT_NEAR(high, 1.0f, 1e-3f);
}

TEST(LfoModulator, TakesWaveformSyncAndTripletChanges)
{
    ValuesOnly values;
    const LfoIds& ids = values.fixture.lfos[1];
    auto lfo = std::make_shared<LfoModulator>("LFO", ids.parameters());
    StandaloneModulator s(lfo, values);
    Lfo& block = lfo->getLfo();

    // One waveform setting and the state it should leave in the LFO. All rows run on the same LFO,
    // so each row after the first also tests the switch from the one before it.
    struct Case
    {
        float waveform;
        unsigned shape;
        int randomMode;
        float fixedOffset; // the shape's start on the LFO's own phasor
    };
    // "Tri" is oscillator shape 2: shape 1 is never chosen by the waveform.
    for (const Case c : {Case{1.0f, Oscillator::Triangle, Lfo::Periodic, 0.75f},
                         Case{2.0f, Oscillator::RisingSaw, Lfo::Periodic, 0.0f},
                         Case{0.0f, Oscillator::Cosine, Lfo::Periodic, 0.75f},
                         Case{5.0f, Oscillator::Cosine, Lfo::Random, 0.0f}})
    {
        SCOPED_TRACE(c.waveform);
        EXPECT_TRUE(lfo->parameterChanged(at(ids.waveform), c.waveform));
        // The oscillator and the phasor are looked at after a block has run with the new setting,
        // not straight after the change.
        s.run(64);
        EXPECT_EQ(block.waveform.load(), static_cast<int>(c.waveform));
        EXPECT_EQ(block.getOscillator().getType(), c.shape);
        EXPECT_EQ(block.randomMode.load(), c.randomMode);
        EXPECT_EQ(block.getPhasor().getFixedOffset(), c.fixedOffset);
    }
    // Read while the last row, the random waveform 5, is still in force: that choice selects the
    // random mode but not this variant.
    EXPECT_FALSE(block.getRandomOscillator().getSampleAndHold().randomVariant.load());

    EXPECT_TRUE(lfo->parameterChanged(at(ids.syncMode), 2.0f));
    s.run(64);
    EXPECT_EQ(block.syncMode.load(), 2);
    EXPECT_EQ(block.getPhasor().getSyncMode(), Phasor::Always);
    EXPECT_TRUE(lfo->parameterChanged(at(ids.syncMode), 1.0f));
    s.run(64);
    EXPECT_EQ(block.getPhasor().getSyncMode(), Phasor::OnStartAndLoop);

    // The parameter forbids triplets and the flag allows them, so the sense is reversed: 1.0
    // clears the flag, and 0.4 counts as off and sets it again. No block has to run in between.
    EXPECT_TRUE(lfo->parameterChanged(at(ids.noTriplets), 1.0f));
    EXPECT_FALSE(block.tripletsAllowed.load());
    EXPECT_TRUE(lfo->parameterChanged(at(ids.noTriplets), 0.4f));
    EXPECT_TRUE(block.tripletsAllowed.load());

    // Its rate is read every block, not taken as a change.
    EXPECT_FALSE(lfo->parameterChanged(at(ids.freeRate), 3.0f));
}

TEST(LfoModulator, PerVoiceModeKeepsOneLfoPerVoice)
{
    ValuesOnly values;
    // A copy of the ids, so that a per-voice switch can be added, which these fixture ids are not
    // relied on to have.
    LfoModulatorParameters ids = values.fixture.lfos[0].parameters();
    ids.perVoice = at(values.fixture.lfos[0].noTriplets + 1000); // any id the list does not route elsewhere
    auto lfo = std::make_shared<LfoModulator>("LFO", ids);
    EXPECT_FALSE(lfo->shouldProcessPerVoice());
    lfo->setVoicesCount(3);
    // Had the count dropped to 2, getLfo(2), the third LFO, would throw on the next line.
    lfo->setVoicesCount(2); // never fewer
    EXPECT_NO_THROW(lfo->getLfo(2));
    EXPECT_TRUE(lfo->parameterChanged(ids.perVoice, 1.0f));
    EXPECT_TRUE(lfo->shouldProcessPerVoice());
    // Three LFOs have the indices 0 to 2, so voice 3 is the first one out of range.
    EXPECT_THROW(lfo->noteOn(3), std::out_of_range);
}

TEST(GateModulator, FollowsTheGateAndFlipsIt)
{
    ValuesOnly values;
    const GateIds& ids = values.fixture.gate;
    auto gate = std::make_shared<GateModulator>("Gate", at(ids.visualizer), at(ids.flip), at(ids.attack),
                                                at(ids.release), at(ids.threshold));
    StandaloneModulator s(gate, values);
    // A steady level of 0.5 is about -6 dB and lies well over this threshold; the level 0 lies
    // under any.
    values.set(ids.threshold, -40.0f);
    values.set(ids.attack, 1.0f);
    values.set(ids.release, 50.0f);

    struct Case
    {
        float level;
        bool flip;
        float expected;
    };
    // One setting changes from row to row, first the flip, then the level, then the flip again,
    // and the expected output turns over each time: 1, 0, 1, 0. A gate that missed a change would
    // keep the previous row's value and fail.
    for (const Case c :
         {Case{0.5f, false, 1.0f}, Case{0.5f, true, 0.0f}, Case{0.0f, true, 1.0f}, Case{0.0f, false, 0.0f}})
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " flip " << c.flip);
        EXPECT_TRUE(gate->parameterChanged(at(ids.flip), c.flip ? 1.0f : 0.0f));
        s.input.fill(c.level);
        std::vector<float> y;
        // 20 blocks of 512 are 10240 samples, about 213 ms at 48 kHz, so the gate has finished its
        // attack or release by the last sample, which is the one checked.
        for (int i = 0; i < 20; ++i)
            y = s.run(512, false);
        EXPECT_NEAR(y.back(), c.expected, 1e-4f);
    }
    // Unlike the flip, the attack is not taken as a change; the test sets it in the parameter list
    // instead.
    EXPECT_FALSE(gate->parameterChanged(at(ids.attack), 5.0f));
}

TEST(EnvelopeFollowerModulator, ListsEverySettingIncludingItsCurve)
{
    ValuesOnly values;
    const FollowerIds& ids = values.fixture.followers[0];
    // No list is attached, since the ids come straight from the constructor. The comparison below
    // also fixes their order.
    EnvelopeFollowerModulator follower("Envelope Follower", ids.parameters());
    EXPECT_EQ(
        follower.getModulableParameters(),
        (std::vector<Nullable<unsigned long>>{at(ids.gain), at(ids.curve), at(ids.attack), at(ids.release)}));
    EXPECT_EQ(follower.value.displayCentre, 0.0f);
}

TEST(Modulator, AddingANodeTwiceKeepsOneEntryButItsIdsTwice)
{
    ValuesOnly values;
    MacroModulator macro("Macro 1", at(values.fixture.macros[0]));
    const SlotIds& slot = values.fixture.slots[F::Macro1][0];
    ModulationNode node(slot.parameters());
    // The modulator is given a bare pointer to a local node, which the test takes out again before
    // the node goes out of scope.
    macro.addNode(&node);
    macro.addNode(&node);
    EXPECT_EQ(macro.getNodes().size(), 1u);
    // The macro's own id comes first, then amount and curve once per addNode() call, so the
    // repeated pair is expected here although getNodes() has one entry.
    EXPECT_EQ(macro.getModulableParameters(),
              (std::vector<Nullable<unsigned long>>{at(values.fixture.macros[0]), at(slot.amount),
                                                    at(slot.curve), at(slot.amount), at(slot.curve)}));
    // One removal undoes both additions: the node and its two pairs of ids are gone, and the
    // macro's own id stays.
    macro.removeNode(&node);
    EXPECT_TRUE(macro.getNodes().empty());
    EXPECT_EQ(macro.getModulableParameters(),
              (std::vector<Nullable<unsigned long>>{at(values.fixture.macros[0])}));
}

TEST(Modulator, OrdersByDepthThenSourceIndex)
{
    ModulationRig rig;
    rig.route(F::Lfo1, 0, rig.fixture.level);
    rig.route(F::Lfo2, 0, rig.fixture.level);
    // Macro 2 feeds LFO 2, which feeds the level, so it sits one step deeper than the two LFOs.
    rig.route(F::Macro2, 0, rig.fixture.lfos[1].phase);
    const Modulator& lfo1 = rig.core.source(F::Lfo1);
    const Modulator& lfo2 = rig.core.source(F::Lfo2);
    const Modulator& macro2 = rig.core.source(F::Macro2);
    // Both LFOs have the same depth, so the source index decides, and the result has to turn round
    // when the arguments do.
    EXPECT_TRUE(Modulator::compareModulators(&lfo1, &lfo2));
    EXPECT_FALSE(Modulator::compareModulators(&lfo2, &lfo1));
    // Macro 2 does not feed LFO 1, yet it goes before it: the depth decides, not a direct link
    // between the two.
    EXPECT_TRUE(Modulator::compareModulators(&macro2, &lfo1));
    // A modulator does not come before itself, as a strict ordering for sorting demands.
    EXPECT_FALSE(Modulator::compareModulators(&lfo1, &lfo1));
}

TEST(Modulator, UnknownParameterIdsFailWhenTheModulatorJoinsTheList)
{
    ValuesOnly values;
    auto macro = std::make_shared<MacroModulator>("Macro 1", at(99999));
    // Attaching the list has to succeed even with a bad id; the failure is expected from
    // resolveParameters(), which looks the ids up.
    macro->initParameterList(values.fixture.list);
    EXPECT_THROW(macro->resolveParameters(), std::out_of_range);
    auto unset = std::make_shared<MacroModulator>("Macro 1", Nullable<unsigned long>());
    unset->initParameterList(values.fixture.list);
    EXPECT_THROW(unset->resolveParameters(), std::out_of_range);
    // A visualiser holds no value to read.
    auto visualizer = std::make_shared<MacroModulator>("Macro 1", at(values.fixture.lfos[0].visualizer));
    visualizer->initParameterList(values.fixture.list);
    EXPECT_THROW(visualizer->resolveParameters(), std::out_of_range);
}

namespace
{
// The test over every block: each modulator kind reads its settings from one shared list.
ValuesOnly& extremeValues()
{
    // Built on first use, so the order in which static objects are initialised does not matter. It
    // is not reset between cases, so the parameters keep advancing from one to the next.
    static ValuesOnly values;
    return values;
}

// Builds the test entry for one modulator kind: a factory that attaches the shared list before
// handing the block over, and a function that runs one block. Make receives the fixture and
// returns a shared pointer to the modulator.
template <typename Make> ExtremeInputCase modulatorCase(const char* name, Make make, bool perChannel)
{
    return {name,
            [make]
            {
                auto m = make(extremeValues().fixture);
                m->initParameterList(extremeValues().fixture.list);
                return std::shared_ptr<ProcessBlock>(m);
            },
            [perChannel](ProcessBlock& block, BlockBus& bus, unsigned long n)
            {
                extremeValues().advance(n);
                ModulatorData d;
                // Input and output are the same bus, so the modulator writes over the samples it
                // reads.
                d.input = bus;
                d.output = bus;
                if (!perChannel)
                {
                    // A shared output has no channel array, just the one buffer. The input keeps
                    // both channels.
                    d.output.channelBuffers = nullptr;
                    d.output.buffer = bus.channelBuffers[0];
                }
                // The cast holds because the factory above is what makes the block, and it makes
                // modulators.
                static_cast<Modulator&>(block).processBlock(
                    d, n, perChannel ? Range<unsigned long>{0, 1} : Range<unsigned long>{0, 0});
            }};
}
} // namespace

// Macro takes its value in its own data struct and has no parameter list here, so it is registered
// directly and not through modulatorCase().
VELTO_EXTREME_INPUT_CASE({"Macro", [] { return std::make_shared<Macro>(); },
                          [](ProcessBlock& block, BlockBus& bus, unsigned long n)
                          {
                              MacroData d;
                              d.output = bus;
                              d.value.value = 0.25f;
                              static_cast<Macro&>(block).processBlock(d, n, {0, 1});
                          }});

// The constant exists for its initialiser, which registers the case before the tests start. The
// last argument picks the shared output.
static const int macroModulatorCase = registerExtremeInputCase(modulatorCase(
    "MacroModulator",
    [](const ModulationFixtureList& f)
    { return std::make_shared<MacroModulator>("Macro 1", at(f.macros[0])); },
    false));
static const int lfoModulatorCase = registerExtremeInputCase(modulatorCase(
    "LfoModulator",
    [](const ModulationFixtureList& f)
    { return std::make_shared<LfoModulator>("LFO", f.lfos[0].parameters()); },
    true));
static const int followerModulatorCase = registerExtremeInputCase(modulatorCase(
    "EnvelopeFollowerModulator",
    [](const ModulationFixtureList& f)
    { return std::make_shared<EnvelopeFollowerModulator>("Envelope Follower", f.followers[0].parameters()); },
    false));
// Registered with per-channel output, whereas the gate test above runs the gate on a shared one.
static const int gateModulatorCase = registerExtremeInputCase(modulatorCase(
    "GateModulator",
    [](const ModulationFixtureList& f)
    {
        return std::make_shared<GateModulator>("Gate", at(f.gate.visualizer), at(f.gate.flip),
                                               at(f.gate.attack), at(f.gate.release), at(f.gate.threshold));
    },
    true));

// The audio-driven modulators keep one record over the blocks: an input channel missing for some blocks plays as
// silence there, and the input taken up again plays as it would have, to the bit: the same run with the missing
// blocks given as zeros, the settings moving between blocks. Nothing is allocated after the first block.
TEST(AudioModulators, AMissingInputPlaysAsSilenceBlockAfterBlock)
{
    // Captures nothing, so that the unary plus below can turn it into a plain function pointer.
    // The spelled-out return type gives both makers the same signature, as the table needs.
    const auto makeFollower = [](const ModulationFixtureList& f) -> std::shared_ptr<Modulator>
    { return std::make_shared<EnvelopeFollowerModulator>("Envelope Follower", f.followers[0].parameters()); };
    const auto makeGate = [](const ModulationFixtureList& f) -> std::shared_ptr<Modulator>
    {
        const GateIds& g = f.gate;
        return std::make_shared<GateModulator>("Gate", at(g.visualizer), at(g.flip), at(g.attack), at(g.release),
                                               at(g.threshold));
    };
    const struct
    {
        const char* name;
        std::shared_ptr<Modulator> (*make)(const ModulationFixtureList&);
        // A selector, not a parameter id: 0 stands for the follower's gain and 1 for the gate's
        // threshold, looked up inside the loop.
        unsigned long setting; // moved between blocks
        float values[2];
    } cases[] = {{"follower", +makeFollower, 0, {-6.0f, 12.0f}}, {"gate", +makeGate, 1, {-30.0f, -12.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One list per modulator. With a shared list, each block would advance the parameters
        // twice and the two runs would see different values.
        ValuesOnly missingValues, zeroValues;
        StandaloneModulator missing(c.make(missingValues.fixture), missingValues);
        StandaloneModulator zeros(c.make(zeroValues.fixture), zeroValues);
        // The id is taken from one fixture and used on both, which relies on two fixtures
        // numbering their parameters alike.
        const unsigned long setting =
            c.setting == 0 ? missingValues.fixture.followers[0].gain : missingValues.fixture.gate.threshold;
        // The gaps differ in shape: one spans two blocks, 37 + 64 = 101 samples, and one is just 5
        // samples long. Each is followed by a block with input, where state kept wrongly over the
        // gap would show.
        const struct
        {
            unsigned long n;
            bool present;
        } blocks[] = {{64, true}, {37, false}, {64, false}, {128, true}, {5, false}, {64, true}};
        std::size_t block = 0;
        for (const auto& b : blocks)
        {
            for (ValuesOnly* v : {&missingValues, &zeroValues})
                v->set(setting, c.values[block % 2]);
            std::vector<float> out[2];
            for (StandaloneModulator* s : {&missing, &zeros})
            {
                for (unsigned long ch : {0ul, 1ul})
                    for (unsigned long i = 0; i < b.n; ++i)
                        s->input.channel(ch)[i] = b.present || s == &missing
                                                      ? 0.4f * std::sin(0.05f * static_cast<float>(block * 97 + i) +
                                                                        static_cast<float>(ch))
                                                      : 0.0f;
                // The pointers are put together by hand because one of them has to be null in a
                // missing block.
                float* channels[2] = {s->input.channel(0), s == &missing && !b.present ? nullptr : s->input.channel(1)};
                ModulatorData d;
                d.input.channelBuffers = channels;
                d.output = s->output.bus();
                s->values.advance(b.n);
                const std::size_t allocations = s->kit.runBlockCountingAllocations(
                    b.n, [&] { s->modulator->processBlock(d, b.n, {0, 1}); });
                // The first block may still allocate while things are set up, so it is not
                // counted.
                if (block > 0) EXPECT_EQ(allocations, 0u) << "block " << block;
                out[s == &missing ? 0 : 1].assign(s->output.channel(0), s->output.channel(0) + b.n);
            }
            // Compared exactly and block by block. It stops at the first difference, because the
            // state carried on would make the later blocks differ as well.
            ASSERT_EQ(out[0], out[1]) << "block " << block;
            ++block;
        }
        EXPECT_EQ(missing.kit.overBorrows() + zeros.kit.overBorrows(), 0u);
    }
}
