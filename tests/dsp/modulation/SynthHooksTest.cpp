/*
 * Checks what a DSPCore does when a synth engine reports voices, notes and silent blocks through
 * its listener interface. SynthRig plays the engine: prepare() announces the synth and then
 * prepares the core, and runBlock() brackets the hook calls with the core's pre- and
 * post-processing. The calls pass through the core to its modulation manager, where two recording
 * probes and a real LFO show what arrived. One test leaves the manager out, to see the voice index
 * move without it.
 */
#include "ModulationFixture.h"

#include "dsp/framework/Synth.h"
#include "dsp/framework/SynthEngine.h"
#include "dsp/framework/SynthVoice.h"
#include "dsp/vector/Vec.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using namespace Korvel::Test;

namespace
{
using F = ModulationFixtureList;

Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// A synth and voices that read the parameter list, as a real synth's would.
class TestVoice : public SynthVoice, public ParameterListUser
{
public:
    using SynthVoice::SynthVoice;
};

class TestSynth : public Synth, public ParameterListUser
{
public:
    explicit TestSynth(unsigned long count)
    {
        // Each voice is allocated on its own, so its address stays the same while the vector
        // grows; the hooks are passed raw voice pointers.
        for (unsigned long i = 0; i < count; ++i)
            voices.push_back(std::make_unique<TestVoice>(i, count));
    }
    unsigned long getNumVoices() const override { return voices.size(); }
    // An index past the last voice throws and does not give a null pointer.
    SynthVoice* getVoice(unsigned long index) const override { return voices.at(index).get(); }
    // Returns the concrete type, through which the tests reach the voice's side as a user of the
    // parameter list.
    TestVoice& voice(unsigned long index) { return *voices.at(index); }

    std::vector<std::unique_ptr<TestVoice>> voices;
};

// A modulator that records what reaches it, into storage reserved up front so that recording never
// allocates. It runs once per voice, like a per-voice kind.
class ProbeModulator : public Modulator
{
public:
    // What one processBlock() call was given. The voice index and count are copied at the time of
    // the call, since the core changes them before the next run.
    struct Run
    {
        float** bus;
        unsigned long offset, voiceIndex, voiceCount, n;
    };

    ProbeModulator() : Modulator("Probe")
    {
        // With the space reserved, push_back() does not allocate until 64 entries are passed, so
        // the probe adds nothing to the count in NothingAllocatesAfterInit.
        runs.reserve(kRecords);
        voicesCounts.reserve(kRecords);
        noteOns.reserve(kRecords);
        noteOffs.reserve(kRecords);
    }
    void processBlock(ModulatorData& d, unsigned long n, Range<unsigned long> channels) override
    {
        runs.push_back({d.input.channelBuffers, d.input.offset, getVoiceIndex(), getVoiceCount(), n});
        // The probe is routed to the level like a real source, so it writes silence and leaves no
        // undefined samples for the manager to use.
        for (unsigned long c : outputRange(d, channels))
            Vec::clear(d.output.channelData(c), n);
    }
    bool shouldProcessPerVoice() const override { return true; }
    void setVoicesCount(unsigned long count) override
    {
        // The base class still has to learn the count; the record is an addition to that.
        Modulator::setVoicesCount(count);
        voicesCounts.push_back(count);
    }
    void noteOn(unsigned long voice) override { noteOns.push_back(voice); }
    void noteOff(unsigned long voice) override { noteOffs.push_back(voice); }
    // clear() keeps a vector's capacity, so the reserved space is still there afterwards. Tests
    // use this to drop what the set-up recorded.
    void forget()
    {
        runs.clear();
        voicesCounts.clear();
        noteOns.clear();
        noteOffs.clear();
    }

    static constexpr std::size_t kRecords = 64;
    std::vector<Run> runs;
    std::vector<unsigned long> voicesCounts, noteOns, noteOffs;
};

// A core whose manager holds two probes around an LFO with a per-voice switch, each with one slot on
// the level, so that all three run without an editor. Or a core without any manager.
class SynthCore : public DSPCore
{
public:
    static constexpr unsigned long kPerVoiceId = 100000; // outside the list: the LFO alone takes it

    // Each source is added before its node, because the node is registered under that source.
    SynthCore(const F& f, bool withManager) : DSPCore(f.list, properties())
    {
        // Leaves before the manager is asked for. The LFO and the probes are then null, so a test
        // without a manager must not touch them.
        if (!withManager) return;
        LfoModulatorParameters ids = f.lfos[0].parameters();
        ids.perVoice = at(kPerVoiceId);
        lfo = std::make_shared<LfoModulator>("LFO", ids);
        for (auto& p : probes)
            p = std::make_shared<ProbeModulator>();

        // The LFO sits between the probes, so a hook that stopped at the first modulator, or at
        // the LFO, would leave the second probe without a record.
        const std::array<std::shared_ptr<Modulator>, 3> sources = {probes[0], lfo, probes[1]};
        // The probes borrow the slots of two macros, as the fixture has none made for them.
        const std::array<const SlotIds*, 3> slots = {&f.slots[F::Macro1][0], &f.slots[F::Lfo1][0],
                                                     &f.slots[F::Macro2][0]};
        ModulationManager* manager = getModulationManager();
        for (std::size_t s = 0; s < sources.size(); ++s)
        {
            manager->addModulator(sources[s]);
            manager->addModulationNode(std::make_shared<ModulationNode>(slots[s]->parameters()), sources[s]);
            // The destination parameter holds a choice from a list and not a parameter id, so the
            // level's id is translated first.
            const auto choice = static_cast<float>(f.choiceOf(f.level));
            f.parameter(slots[s]->destination).setValue(choice);
            // Setting the value alone does not tell the node; the change also has to be routed
            // through the manager, which a running core would otherwise see to.
            manager->routeParameterChange(at(slots[s]->destination), choice);
        }
    }
    // Static, because it is called for the base class before the object itself exists.
    static PluginProperties properties()
    {
        PluginProperties p;
        p.productId = "synthtest";
        p.presetExtension = "stst";
        return p;
    }
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    // Empty, so whatever the probes record comes from the hooks and not from the core's own
    // processing.
    void process(unsigned long, unsigned long) override {}

    std::shared_ptr<LfoModulator> lfo;
    std::array<std::shared_ptr<ProbeModulator>, 2> probes;
};

// A two-voice synth on a core, driven sub-block by sub-block as a synth engine would.
struct SynthRig
{
    explicit SynthRig(bool withManager = true) : core(fixture, withManager) {}

    // The synth's set-up, then the host's preparation.
    void prepare()
    {
        // The synth comes first, so the voice count is known by the time the core is prepared.
        hooks().synthInit(&synth);
        core.inputBuses.resize(1);
        core.outputBuses.resize(1);
        core.initContext(&context, &transport);
        core.init(2, 48000.0f);
        // The pointers are set once and stay at the start of the buffers; runBlock() moves through
        // them by the offset alone.
        for (unsigned long c = 0; c < 2; ++c)
            core.inputBuses[0].channels[c] = input.channel(c);
    }
    // The body stands where the engine would call its voices: after the offset is set and
    // preProcess() has run, and before postProcess().
    template <typename Body> void runBlock(unsigned long offset, unsigned long n, Body&& body)
    {
        core.setBlockBufferOffset(offset);
        core.preProcess(n);
        body();
        core.postProcess(n);
    }
    // Calls go through the listener interface, the way an engine makes them.
    SynthEngine::Listener& hooks() { return core; }
    SynthVoice* voice(unsigned long i) { return synth.getVoice(i); }
    // The LFO's output as the last run published it (its first sample, channel 0).
    float lfoOutput() const { return core.lfo->value.values[0]; }

    // Declared before the core, whose constructor reads it. Members are built in this order and
    // destroyed in reverse.
    F fixture;
    SynthCore core;
    TestSynth synth{2};
    TestAudio input{2};
    MusicalContext context;
    TransportState transport;
};
} // namespace

TEST(SynthHooks, InitMakesTheSynthAndItsVoicesUsersAndEveryModulatorRunTwoVoices)
{
    SynthRig rig;
    for (auto& p : rig.core.probes)
        EXPECT_EQ(p->voicesCounts, std::vector<unsigned long>{1}); // what the manager gave when it took them
    // With the first record dropped, the single entry expected below proves that prepare() passes
    // the new count on exactly once.
    for (auto& p : rig.core.probes)
        p->forget();

    rig.prepare();
    EXPECT_EQ(rig.synth.getParameterList(), rig.fixture.list);
    for (unsigned long i = 0; i < 2; ++i)
    {
        EXPECT_EQ(rig.synth.voice(i).getParameterList(), rig.fixture.list);
        EXPECT_EQ(rig.synth.voice(i).getVoiceIndex(), i);
        EXPECT_EQ(rig.synth.voice(i).getVoiceCount(), 0u);
    }
    EXPECT_EQ(rig.core.getModulationManager()->getVoicesCount(), 2u);
    for (auto& p : rig.core.probes)
        EXPECT_EQ(p->voicesCounts, std::vector<unsigned long>{2});
    EXPECT_EQ(rig.core.lfo->getVoicesCount(), 2u);
    EXPECT_NO_THROW(rig.core.lfo->getLfo(1));
}

TEST(SynthHooks, NoteOnAndOffReachEveryModulatorOnceWithTheVoiceNumber)
{
    SynthRig rig;
    rig.prepare();
    // Voice 1 and not 0, so that an index left at its default cannot pass for the right one.
    rig.hooks().synthVoiceNoteOn(rig.voice(1));
    for (auto& p : rig.core.probes)
    {
        EXPECT_EQ(p->noteOns, std::vector<unsigned long>{1});
        EXPECT_TRUE(p->noteOffs.empty());
    }
    rig.hooks().synthVoiceNoteOff(rig.voice(1));
    for (auto& p : rig.core.probes)
    {
        // Checked again, so that a note-off also reported as a note-on would fail here.
        EXPECT_EQ(p->noteOns, std::vector<unsigned long>{1});
        EXPECT_EQ(p->noteOffs, std::vector<unsigned long>{1});
    }
}

TEST(SynthHooks, WithoutAManagerOnlyTheVoiceIndexMoves)
{
    SynthRig rig(false);
    rig.prepare();
    EXPECT_FALSE(rig.core.hasModulationManager());
    EXPECT_EQ(rig.synth.voice(1).getVoiceIndex(), 1u);

    rig.runBlock(0, 64,
                 [&]
                 {
                     rig.hooks().synthVoiceNoteOn(rig.voice(1));
                     // The index follows the voice about to be processed, even though nothing is
                     // there to modulate.
                     rig.hooks().synthVoiceWillProcess(rig.voice(1), 64);
                     EXPECT_EQ(rig.core.getVoiceIndex(), 1u);
                     EXPECT_EQ(rig.core.getVoiceCount(), 2u);
                     rig.hooks().synthVoiceNoteOff(rig.voice(1));
                     rig.hooks().synthWillProcessWithNoVoice(64);
                     // No voice gives index 0 like voice 0 does; the count tells them apart, 0
                     // here against 2 for a voice.
                     EXPECT_EQ(rig.core.getVoiceIndex(), 0u);
                     EXPECT_EQ(rig.core.getVoiceCount(), 0u);
                 });
    // Asked a second time, because the hooks themselves must not bring a manager into being.
    EXPECT_FALSE(rig.core.hasModulationManager());
}

TEST(SynthHooks, EachVoiceRunsTheManagerOnTheFirstInputBusAtTheBlockOffset)
{
    SynthRig rig;
    rig.prepare();
    struct Step
    {
        long voice; // -1: no voice
        unsigned long index, count;
    };
    // Voice 1 goes before voice 0, so the index has to come from the voice passed in and not from
    // counting the calls.
    const Step steps[] = {{1, 1, 2}, {0, 0, 2}, {-1, 0, 0}};

    rig.runBlock(96, 64,
                 [&]
                 {
                     for (const Step& step : steps)
                     {
                         if (step.voice < 0)
                             rig.hooks().synthWillProcessWithNoVoice(64);
                         else
                             rig.hooks().synthVoiceWillProcess(
                                 rig.voice(static_cast<unsigned long>(step.voice)), 64);
                         EXPECT_EQ(rig.core.getVoiceIndex(), step.index);
                         EXPECT_EQ(rig.core.getVoiceCount(), step.count);
                         // The voices hear the core's index as its users.
                         EXPECT_EQ(rig.synth.voice(0).getVoiceIndex(), step.index);
                     }
                 });

    for (auto& p : rig.core.probes)
    {
        // One run per hook call: three steps give three runs, and the pre- and post-processing add
        // none.
        ASSERT_EQ(p->runs.size(), std::size(steps));
        for (std::size_t i = 0; i < std::size(steps); ++i)
        {
            SCOPED_TRACE(i);
            // The very same pointer array is expected, not a copy or one moved forward; the offset
            // of 96 samples travels separately.
            EXPECT_EQ(p->runs[i].bus, rig.core.inputBuses[0].channels);
            EXPECT_EQ(p->runs[i].offset, 96u);
            EXPECT_EQ(p->runs[i].voiceIndex, steps[i].index);
            EXPECT_EQ(p->runs[i].voiceCount, steps[i].count);
            EXPECT_EQ(p->runs[i].n, 64u);
        }
    }
}

TEST(SynthHooks, APerVoiceLfoAdvancesEachVoiceOnItsOwn)
{
    SynthRig rig;
    rig.prepare();
    rig.core.setHasUI(true); // its output read as an editor is shown it
    ASSERT_TRUE(rig.core.lfo->parameterChanged(at(SynthCore::kPerVoiceId), 1.0f));
    const unsigned long n = 2048;

    // Voice 0 plays four blocks, voice 1 joins in the fourth.
    std::vector<float> first;
    float second = 0.0f;
    for (int b = 0; b < 4; ++b)
        rig.runBlock(0, n,
                     [&]
                     {
                         rig.hooks().synthVoiceWillProcess(rig.voice(0), n);
                         first.push_back(rig.lfoOutput());
                         // Voice 1 stays out of the first three blocks, so its LFO should stand
                         // still until the fourth.
                         if (b < 3) return;
                         rig.hooks().synthVoiceWillProcess(rig.voice(1), n);
                         second = rig.lfoOutput();
                     });
    // Makes sure that the LFO moved at all. With a flat output the comparisons below would hold
    // for any behaviour.
    EXPECT_GT(std::abs(first[3] - first[0]), 0.05f);
    EXPECT_NEAR(second, first[0], 1e-5f); // voice 1's LFO starts where voice 0's did

    // A note-on restarts its voice's LFO only. The LFO glides over the jump within the block, so the
    // restart shows at the start of the next one.
    rig.hooks().synthVoiceNoteOn(rig.voice(0));
    std::array<float, 2> restarted{}, continued{};
    for (std::size_t b = 0; b < 2; ++b)
        rig.runBlock(0, n,
                     [&]
                     {
                         rig.hooks().synthVoiceWillProcess(rig.voice(0), n);
                         restarted[b] = rig.lfoOutput();
                         rig.hooks().synthVoiceWillProcess(rig.voice(1), n);
                         continued[b] = rig.lfoOutput();
                     });
    // Voice 0 begins again, so its second block after the note-on matches its second block ever.
    // The first is not checked because of the glide.
    EXPECT_NEAR(restarted[1], first[1], 1e-5f);
    // Voice 1 has played one block so far and carries on untouched: its next two start where voice
    // 0's second and third did.
    EXPECT_NEAR(continued[0], first[1], 1e-5f);
    EXPECT_NEAR(continued[1], first[2], 1e-5f);

    // Without the per-voice mode the voices share one LFO: the second voice gets the first one's output.
    ASSERT_TRUE(rig.core.lfo->parameterChanged(at(SynthCore::kPerVoiceId), 0.0f));
    rig.runBlock(0, n,
                 [&]
                 {
                     rig.hooks().synthVoiceWillProcess(rig.voice(0), n);
                     restarted[0] = rig.lfoOutput();
                     rig.hooks().synthVoiceWillProcess(rig.voice(1), n);
                     continued[0] = rig.lfoOutput();
                 });
    // Exact equality, as both voices should get one and the same output. The two arrays just serve
    // as storage here.
    EXPECT_EQ(restarted[0], continued[0]);
}

TEST(SynthHooks, NothingAllocatesAfterInit)
{
    SynthRig rig;
    rig.prepare();
    ASSERT_TRUE(rig.core.lfo->parameterChanged(at(SynthCore::kPerVoiceId), 1.0f));
    // Goes through the note and processing hooks with two voices and no voice, so one block covers
    // the paths used while playing.
    auto block = [&]
    {
        rig.runBlock(32, 256,
                     [&]
                     {
                         rig.hooks().synthVoiceNoteOn(rig.voice(1));
                         rig.hooks().synthVoiceWillProcess(rig.voice(0), 256);
                         rig.hooks().synthVoiceWillProcess(rig.voice(1), 256);
                         rig.hooks().synthVoiceNoteOff(rig.voice(1));
                         rig.hooks().synthWillProcessWithNoVoice(256);
                     });
    };
    block(); // the pool's rebuild and the first hand-over of the order and the node sets
    // Drops the first block's records before the guard exists, so that the run count at the end
    // covers the guarded blocks alone.
    for (auto& p : rig.core.probes)
        p->forget();

    AllocationGuard guard;
    for (int b = 0; b < 4; ++b)
        block();
    EXPECT_EQ(guard.count(), 0u);
    // Four blocks with three processing calls each, for voice 0, voice 1 and no voice, make 12
    // runs. This shows that the modulators really ran, and that the zero above does not come from
    // idle blocks.
    EXPECT_EQ(rig.core.probes[0]->runs.size(), 12u);
}
