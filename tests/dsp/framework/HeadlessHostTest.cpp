/*
 * Drives a small test core through HeadlessHost and checks what comes out at each end: the values
 * the core hears, the host's own copy of them, the modulation node's settings and the samples
 * written. makeList builds the parameters, GainCore wires one macro and one modulation slot to
 * them and records its calls, and Rig joins list, core and host and prepares them at 48 kHz. A
 * parameter set on the host travels through the model and its relationships to the modulation
 * manager and the core, while audio is processed in place through the same host. The recorders
 * keep their contents between calls, so tests clear them before the action they measure.
 */
#include "dsp/framework/HeadlessHost.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ScopedFlushToZero.h"
#include "dsp/framework/UIParameter.h"
#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/modulation/MacroModulator.h"
#include "dsp/modulation/ModulationManager.h"
#include "dsp/modulation/ModulationNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// The order matches the order in which makeList adds the parameters. Count sizes the list and also
// serves as the first index past the end, which the out_of_range check relies on.
enum Index : unsigned long
{
    Gain,
    Mix,
    Follower, // linked to Mix
    Toggle,
    Page, // editor-only
    MacroValue,
    Amount1,
    Curve1,
    Polarity1,
    Stereo1,
    Multiplier1,
    Visualizer1,
    Destination1,
    Internal, // not a host parameter
    Count
};

FloatParameterAttributes immediate(float min, float max)
{
    FloatParameterAttributes a(min, max, ParameterUnit::None);
    a.rampTime = 0.0f; // values jump, so one block shows what a change does
    return a;
}

std::shared_ptr<ParameterList> makeList()
{
    auto list = std::make_shared<ParameterList>(Count);
    list->addParameter(std::make_unique<FloatParameter>(at(Gain), "Gain", 1.0f, immediate(0, 1)));
    list->addParameter(std::make_unique<FloatParameter>(at(Mix), "Mix", 0.5f, immediate(0, 1)));
    list->addParameter(std::make_unique<FloatParameter>(at(Follower), "Follower", 0.5f, immediate(0, 1)));
    list->addParameter(
        std::make_unique<BoolParameter>(at(Toggle), "Toggle", false, BoolParameterAttributes()));
    list->addParameter(
        std::make_unique<ChoiceParameter>(at(Page), "Page", 0, ChoiceParameterAttributes({"One", "Two"})));
    auto macro = immediate(0, 1);
    macro.isModulatable = false;
    list->addParameter(std::make_unique<FloatParameter>(at(MacroValue), "Macro", 0.0f, macro));
    list->addParameter(std::make_unique<FloatParameter>(at(Amount1), "Amount1", 0.0f, immediate(-1, 1)));
    list->addParameter(std::make_unique<FloatParameter>(at(Curve1), "Curve1", 0.0f, immediate(-1, 1)));
    list->addParameter(std::make_unique<ChoiceParameter>(at(Polarity1), "Polarity1", 0,
                                                         ChoiceParameterAttributes({"Bipolar", "Unipolar"})));
    list->addParameter(std::make_unique<ChoiceParameter>(at(Stereo1), "Stereo1", 0,
                                                         ChoiceParameterAttributes({"Mono", "Stereo"})));
    list->addParameter(
        std::make_unique<BoolParameter>(at(Multiplier1), "Multiplier1", false, BoolParameterAttributes()));
    list->addParameter(std::make_unique<UIParameter>(at(Visualizer1), "Visualizer1"));
    list->addParameter(std::make_unique<DestinationParameter>(at(Destination1), "Destination1"));
    // The core must hear nothing for this parameter on the first prepare, which shows that the
    // hand-over follows the host flag and not mere presence in the list.
    auto internal = immediate(0, 1);
    internal.isHostParameter = false;
    list->addParameter(std::make_unique<FloatParameter>(at(Internal), "Internal", 0.25f, internal));

    // Mix and Follower both start at 0.5, so the link has nothing to correct on the first prepare.
    // Different defaults would add a second Follower change and break the test that expects one
    // per parameter.
    auto link = std::make_unique<ParameterRelationship>();
    link->parameters = {at(Mix), at(Follower)};
    link->type = ParameterRelationship::Linked;
    list->relationships.push_back(std::move(link));
    return list;
}

// Output = input x Gain, per sample; remembers what it was asked to do.
class GainCore : public DSPCore
{
public:
    explicit GainCore(std::shared_ptr<ParameterList> list) : DSPCore(list, properties())
    {
        // The flag is set here, before a host is built around the core, so the first prepare
        // already sees Page as editor-only.
        list->getParameter("Page")->isUIOnly.store(true);
        macro = std::make_shared<MacroModulator>("Macro", at(MacroValue));
        getModulationManager()->addModulator(macro);
        // The slot holds parameter indices, not pointers; the manager uses them to route changes
        // of those parameters to this node. The macro is registered first, because
        // addModulationNode takes it as the node's source.
        ModulationNodeParameters slot;
        slot.amount = at(Amount1);
        slot.curve = at(Curve1);
        slot.polarity = at(Polarity1);
        slot.stereo = at(Stereo1);
        slot.multiplier = at(Multiplier1);
        slot.visualizer = at(Visualizer1);
        slot.destination = at(Destination1);
        node = std::make_shared<ModulationNode>(slot);
        getModulationManager()->addModulationNode(node, macro);
        gain = getParameterAt(Gain);
    }
    static PluginProperties properties()
    {
        PluginProperties p;
        p.productId = "test";
        return p;
    }
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    // The channel pointers refer to the whole host block, so blockBufferOffset moves both to the
    // start of the current sub-block. The gain factors are indexed from zero within the sub-block
    // and get no offset. When the value container has no data for a channel, its single value
    // applies to the whole sub-block.
    void process(unsigned long n, unsigned long outputBus) override
    {
        ++processCalls;
        flushedToZero = ScopedFlushToZero::isOn();
        samplesProcessed += n;
        largestSubBlock = std::max(largestSubBlock, n);
        const ValueContainer g = gain->parameterValue->getValue(0);
        for (unsigned long c = 0; c < numChannels; ++c)
        {
            const float* in = inputBuses[0].channels[c] + blockBufferOffset;
            float* out = outputBuses[outputBus].channels[c] + blockBufferOffset;
            const float* factor = g.channelData(c);
            for (unsigned long i = 0; i < n; ++i)
                out[i] = in[i] * (factor != nullptr ? factor[i] : g.value);
        }
    }
    void parameterChanged(Nullable<unsigned long> id, float value) override
    {
        // A null id is filed under 999, well above the last real index of 13, so it can't be
        // mistaken for a parameter.
        heard[id.value_or(999)].push_back(value);
    }

    std::shared_ptr<MacroModulator> macro;
    std::shared_ptr<ModulationNode> node;
    Parameter* gain = nullptr;
    std::map<unsigned long, std::vector<float>> heard;
    unsigned long processCalls = 0;
    bool flushedToZero = false;
    unsigned long samplesProcessed = 0;
    unsigned long largestSubBlock = 0;
};

// Member order matters: the list is built before the core, and the core before the host, which
// keeps a reference to it. Destruction runs in reverse, so the host goes while the core still
// exists. The constructor body runs after all three are ready.
struct Rig
{
    Rig() { host.prepare(48000.0f); }
    float raw(Index i) { return core.getParameterAt(i)->getRawValue(); }
    // Gives the position of an id among the destination choices, which is the value the chooser
    // parameter takes. An id that isn't there yields choices.size(), one past the last entry.
    unsigned long destinationOf(const std::string& id)
    {
        const auto& choices = dynamic_cast<DestinationParameter*>(core.getParameterAt(Destination1))->choices;
        return static_cast<unsigned long>(std::find(choices.begin(), choices.end(), id) - choices.begin());
    }

    std::shared_ptr<ParameterList> list = makeList();
    GainCore core{list};
    HeadlessHost host{core};
};

// Channel 0 runs from 0 to 96/97 and repeats; each further channel is raised by 1. Channel 1 is
// therefore never zero, so silence there must come from the gain and not from the input.
std::vector<std::vector<float>> ramps(unsigned long channels, unsigned long n)
{
    std::vector<std::vector<float>> audio(channels, std::vector<float>(n));
    for (unsigned long c = 0; c < channels; ++c)
        for (unsigned long i = 0; i < n; ++i)
            audio[c][i] = static_cast<float>(i % 97) / 97.0f + static_cast<float>(c);
    return audio;
}

// The pointers alias the caller's audio, so processing overwrites it and tests that need the input
// keep a copy. The returned vector may be a temporary: it lives until the end of the full
// expression, which covers the process call.
std::vector<float*> pointers(std::vector<std::vector<float>>& audio)
{
    std::vector<float*> p;
    for (auto& channel : audio)
        p.push_back(channel.data());
    return p;
}
} // namespace

TEST(HeadlessHost, FirstPrepareHandsEveryHostParameterToTheCoreOnceAndEmptiesTheHistory)
{
    auto list = makeList();
    GainCore core(list);
    HeadlessHost host(core);
    host.setParameter(Gain, 0.25f); // restored by the host before playback
    // Drops whatever the call above delivered, so the counts below belong to prepare alone.
    core.heard.clear();

    host.prepare(48000.0f);
    for (auto* p : list->hostParameters)
    {
        const unsigned long i = *p->index;
        if (i == Page)
            EXPECT_EQ(core.heard.count(i), 0u) << "an editor-only parameter reaches no core";
        else
            EXPECT_EQ(core.heard[i].size(), 1u) << p->ID; // the link finds Follower already in step
    }
    EXPECT_EQ(core.heard.count(Internal), 0u);
    EXPECT_EQ(core.heard[Gain].front(), 0.25f);
    // The value restored before playback must not remain as a step the user could undo.
    EXPECT_EQ(core.getHistoryManager()->getStepCount(), 0);

    core.heard.clear();
    host.prepare(44100.0f);
    EXPECT_TRUE(core.heard.empty()) << "a later prepare only re-initialises";
    EXPECT_EQ(core.getSampleRate(), 44100.0f);
}

TEST(HeadlessHost, ParameterRoadRunsRelationshipsRoutingThenTheCore)
{
    Rig rig;
    rig.core.heard.clear();

    // A relationship's change goes out to the host and comes back as a host change.
    rig.host.setParameter(Mix, 0.7f);
    EXPECT_FLOAT_EQ(rig.raw(Follower), 0.7f);
    EXPECT_FLOAT_EQ(rig.host.getHostValue(Follower), 0.7f);
    // Mix came from the host and needs no report back; the one notification is for Follower, which
    // the link changed.
    EXPECT_EQ(rig.host.hostNotifications, 1u);
    EXPECT_EQ(rig.core.heard[Follower], std::vector<float>{0.7f});

    // Host values are clamped to the range like a host parameter's.
    rig.host.setParameter("Gain", 3.0f);
    EXPECT_EQ(rig.raw(Gain), 1.0f);
    EXPECT_EQ(rig.core.heard[Gain].back(), 1.0f);

    // An editor-only parameter changes the model and nothing else.
    rig.host.setParameter(Page, 1.0f);
    EXPECT_EQ(rig.raw(Page), 1.0f);
    EXPECT_EQ(rig.core.heard.count(Page), 0u);

    // Node settings go to the manager, and the core still hears them.
    const unsigned long gainTarget = rig.destinationOf("Gain");
    rig.host.setParameter(Destination1, static_cast<float>(gainTarget));
    EXPECT_EQ(rig.core.node->getDestination(), rig.core.getParameterAt(Gain));
    EXPECT_EQ(rig.core.heard[Destination1].back(), static_cast<float>(gainTarget));
    rig.host.setParameter(Stereo1, 1.0f);
    EXPECT_TRUE(rig.core.node->getModulation().stereo.load());
    rig.host.setParameter(Multiplier1, 1.0f);
    EXPECT_EQ(rig.core.node->getModulation().multiplier.load(), 0.01f);

    // Three different refusals: an index that exists but can't be set by the host, a name that
    // matches nothing, and an index equal to Count.
    EXPECT_THROW(rig.host.setParameter(Visualizer1, 1.0f), std::invalid_argument);
    EXPECT_THROW(rig.host.setParameter("Nothing", 1.0f), std::invalid_argument);
    EXPECT_THROW(rig.host.setParameter(Count, 1.0f), std::out_of_range);
}

// The processor hands the host's value as it is: a buggy host can send NaN or a value beyond the range.
// Everyone downstream hears the value the model took, so a chooser's value always names one of its entries.
TEST(DSPCoreParameterRoad, AHostValueOutsideTheRangeReachesEveryoneAsTheValueTheModelTook)
{
    Rig rig;
    Parameter& chooser = *rig.core.getParameterAt(Destination1);
    const auto& destinations = rig.core.getModulationManager()->getDestinations();
    struct Case
    {
        float hostValue;
        float taken;
    };
    // NaN is expected to end at the maximum, like a huge value, while negative values and minus
    // infinity end at 0. The maximum is read from the parameter because it depends on how many
    // destinations were registered.
    for (const Case c : {Case{std::nanf(""), chooser.maxValue}, Case{1.0e9f, chooser.maxValue},
                         Case{-5.0f, 0.0f}, Case{-INFINITY, 0.0f}})
    {
        SCOPED_TRACE(c.hostValue);
        rig.core.heard.clear();
        // Calls the core directly, since the host's setParameter would clamp the value first and
        // hide what the core does with it.
        ASSERT_NO_THROW(rig.core.handleParameterChange(chooser, c.hostValue));
        EXPECT_EQ(rig.raw(Destination1), c.taken);
        EXPECT_EQ(rig.core.node->getDestination(), destinations.at(static_cast<std::size_t>(c.taken)));
        ASSERT_EQ(rig.core.heard[Destination1].size(), 1u);
        EXPECT_EQ(rig.core.heard[Destination1].front(), c.taken);
    }
}

// The modulation manager runs inside the sub-block, before the core processes: the first block after
// a route is made already carries it.
TEST(HeadlessHost, ModulationReachesTheBlockThatFollowsIt)
{
    Rig rig;
    rig.host.setParameter(Gain, 0.0f);
    auto audio = ramps(2, 256);
    // This block is thrown away: its first sample may still belong to the ramp from gain 1 down to
    // 0, and channel 1 starts at 1.0, so it could fail the silence check.
    auto settle = audio; // the shortest ramp is one sample
    rig.host.process(pointers(settle).data(), 256);
    auto silent = audio;
    rig.host.process(pointers(silent).data(), 256);
    for (const auto& channel : silent)
        EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float x) { return x == 0.0f; }));

    rig.host.setParameter(MacroValue, 1.0f);
    rig.host.setParameter(Amount1, 1.0f);
    rig.host.setParameter(Polarity1, 1.0f); // unipolar: the macro's value lifts the gain
    rig.host.setParameter(Destination1, static_cast<float>(rig.destinationOf("Gain")));
    auto modulated = audio;
    rig.host.process(pointers(modulated).data(), 256);
    // The gain's own value is still 0, so a non-zero sample can only come from modulation. The
    // input here is 200 % 97 = 6, so 6/97 + 1, about 1.06.
    EXPECT_GT(std::abs(modulated[1][200]), 0.0f);
}

TEST(HeadlessHost, LongBlocksRunAsSubBlocksOfThePoolLength)
{
    Rig rig;
    rig.host.setParameter(Gain, 0.5f);
    // Two full sub-blocks and a remainder of 1808 samples give the three calls expected below, as
    // long as the pool length is at least 1808.
    const unsigned long n = 2 * kPoolBufferSize + 1808;
    auto settle = ramps(2, 64); // the shortest ramp is one sample
    rig.host.process(pointers(settle).data(), 64);
    auto audio = ramps(2, n);
    const auto input = audio;
    rig.core.processCalls = 0;
    rig.core.samplesProcessed = 0;
    rig.host.process(pointers(audio).data(), n);

    EXPECT_EQ(rig.core.processCalls, 3u);
    EXPECT_EQ(rig.core.samplesProcessed, n);
    EXPECT_EQ(rig.core.largestSubBlock, kPoolBufferSize);
    // Samples on both sides of the first seam, plus the two ends, reveal a wrong offset in a later
    // sub-block.
    for (unsigned long c = 0; c < 2; ++c)
        for (unsigned long i : {0ul, kPoolBufferSize - 1, kPoolBufferSize, n - 1})
            EXPECT_FLOAT_EQ(audio[c][i], input[c][i] * 0.5f) << "channel " << c << " sample " << i;
}

TEST(HeadlessHost, StateLoadsBringTheHostInStepAndTheCoreHearsThem)
{
    Rig rig;
    rig.host.setParameter(Gain, 0.8f);
    // Separates the change to 0.8 from the randomisation, so a single undo returns to 0.8 and not
    // to the value before it.
    rig.core.getHistoryManager()->beginNewStep();
    rig.core.heard.clear();

    // A fixed seed makes values drawn from std::rand repeat between runs, which matters because
    // the test needs Gain to actually change.
    std::srand(9);
    rig.host.randomize();
    EXPECT_EQ(rig.host.stateLoads, 1u);
    EXPECT_TRUE(rig.core.isClearRequested());
    for (auto* p : rig.list->hostParameters)
        EXPECT_EQ(rig.host.getHostValue(*p->index), p->getRawValue()) << p->ID;
    EXPECT_FALSE(rig.core.heard[Gain].empty()) << "the core reacts to what randomise changed";

    rig.host.undo();
    EXPECT_EQ(rig.host.stateLoads, 2u);
    EXPECT_FLOAT_EQ(rig.raw(Gain), 0.8f);
    EXPECT_FLOAT_EQ(rig.host.getHostValue(Gain), 0.8f);
    // The random values aren't known here, so redo is checked by agreement between host and model.
    rig.host.redo();
    for (auto* p : rig.list->hostParameters)
        EXPECT_EQ(rig.host.getHostValue(*p->index), p->getRawValue()) << p->ID;
}

// Subnormals are flushed to zero while the host processes, whatever mode the caller runs in, and the
// caller's mode is back when it returns.
TEST(HeadlessHost, ProcessingFlushesSubnormalsAndRestoresTheCallersMode)
{
    Rig rig;
    auto audio = ramps(2, 64);
    for (bool callerFlushes : {false, true})
    {
        ScopedFlushToZero::setOn(callerFlushes);
        // Cleared on each pass, so the result of the previous mode can't stand in for this one.
        rig.core.flushedToZero = false;
        rig.host.process(pointers(audio).data(), 64);
        EXPECT_TRUE(rig.core.flushedToZero);
        EXPECT_EQ(ScopedFlushToZero::isOn(), callerFlushes);
    }
    // The mode outlives the test on this thread, so flushing is switched off for whatever runs
    // next.
    ScopedFlushToZero::setOn(false);
}

TEST(HeadlessHost, PlayingTransportMovesOnWithEveryBlock)
{
    Rig rig;
    auto audio = ramps(2, 480);
    rig.host.process(pointers(audio).data(), 480);
    // A stopped transport doesn't advance, so this block adds nothing to the totals below.
    EXPECT_EQ(rig.host.context.ppqPosition, 0.0);

    rig.host.transport.isPlaying = true;
    rig.host.context.bpm = 120.0;
    // Each block is 480 / 48000 = 0.01 s, or 0.02 quarter notes at 120 bpm. A hundred of them give
    // 48000 samples and 2.0 quarters; the latter is compared with a tolerance because fractional
    // steps may accumulate rounding.
    for (int i = 0; i < 100; ++i)
        rig.host.process(pointers(audio).data(), 480);
    EXPECT_DOUBLE_EQ(rig.host.transport.timeInSamples, 48000.0);
    EXPECT_NEAR(rig.host.context.ppqPosition, 2.0, 1e-9); // one second at 120 bpm
    EXPECT_EQ(rig.core.getMusicalContext(), &rig.host.context);
}

TEST(HeadlessHost, LeavesTheCoreWithoutListener)
{
    auto list = makeList();
    GainCore core(list);
    {
        // The inner scope destroys the host while the core lives on, which is what lets the last
        // check see that the host unregistered itself.
        HeadlessHost host(core);
        EXPECT_EQ(core.getListener(), &host);
    }
    EXPECT_EQ(core.getListener(), nullptr);
}
