// The modulation manager as the effect runs it: two macros, three LFOs, two envelope followers and a
// gate, four slots each, once with no route active and once with all 32 routes on frequency
// destinations of the standard logarithmic curve (every route converts its destination to 0 .. 1 and
// back). The timed block
// is the core's pre-processing (ramps), the manager, and the core's post-processing.
#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/DSPCore.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/modulation/EnvelopeFollowerModulator.h"
#include "dsp/modulation/GateModulator.h"
#include "dsp/modulation/LfoModulator.h"
#include "dsp/modulation/MacroModulator.h"
#include "dsp/modulation/ModulationManager.h"
#include "effect/engine/ParameterAttributesTemplates.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;

namespace
{
constexpr unsigned long kChannels = 2;
// kSources matches what BenchCore builds: 2 macros + 3 LFOs + 2 followers + 1 gate = 8. With
// kSlots = 4 that gives 32 slots and 32 targets, one target per slot. Adding a source means
// raising kSources too, as BenchCore indexes slots by source number.
constexpr int kSources = 8;
constexpr int kSlots = 4;

Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// Positions in the parameter list of the six parameters that make up one modulation slot.
struct SlotIds
{
    unsigned long amount, curve, polarity, stereo, multiplier, destination;
};

// The parameters: 32 frequency destinations, the sources' own settings and their slots.
struct BenchList
{
    // Works in two passes, because ParameterList is built with its final size. First each
    // parameter is declared as a factory and its index noted, then the list is created and the
    // factories run in the same order, so a noted index is also the parameter's place in the list.
    BenchList()
    {
        auto declare = [this](std::function<ParameterBase*(Nullable<unsigned long>)> make)
        {
            // Read before the push, so the first declaration gets 0 and an index always equals the
            // factory's position in makers.
            const unsigned long index = makers.size();
            makers.push_back(make);
            return index;
        };
        auto floatParameter = [&](const std::string& name, float def, float min, float max)
        {
            // The inner lambda captures by value because it runs at the end of the constructor,
            // when the temporary string behind name is long gone.
            return declare(
                [=](Nullable<unsigned long> i) {
                    return new FloatParameter(i, name, def,
                                              FloatParameterAttributes(min, max, ParameterUnit::None));
                });
        };
        for (int t = 0; t < kSources * kSlots; ++t)
        {
            // A local copy, so the factory holds the attributes themselves and not a pointer to
            // this BenchList.
            const FloatParameterAttributes a = templates.frequencyAttributes;
            const std::string name = "Frequency" + std::to_string(t);
            // Declared before anything else, which puts the frequency targets at indices 0 to 31.
            targets.push_back(
                declare([=](Nullable<unsigned long> i) { return new FloatParameter(i, name, 1000.0f, a); }));
        }
        for (int m = 0; m < 2; ++m)
            macros.push_back(floatParameter("Macro" + std::to_string(m), 0.8f, 0.0f, 1.0f));
        for (int l = 0; l < 3; ++l)
        {
            LfoModulatorParameters p;
            // The three LFOs get the rates 2, 3 and 4, so they don't run in step.
            p.freeRate =
                at(floatParameter("Rate" + std::to_string(l), 2.0f + static_cast<float>(l), 0.01f, 40.0f));
            p.phase = at(floatParameter("Phase" + std::to_string(l), 0.25f, -0.5f, 0.5f));
            p.waveform = at(declare(
                [=](Nullable<unsigned long> i)
                {
                    return new ChoiceParameter(
                        i, "Waveform" + std::to_string(l), 0,
                        ChoiceParameterAttributes({"Cos", "Tri", "Saw", "iSaw", "Square", "Random"}));
                }));
            lfos.push_back(p);
        }
        for (int e = 0; e < 2; ++e)
        {
            const std::string n = std::to_string(e);
            // Positional: the empty braces leave the first member at its default, and the indices
            // that follow must keep the order of the struct's members.
            followers.push_back({{},
                                 at(floatParameter("Gain" + n, 6.0f, -24.0f, 24.0f)),
                                 at(floatParameter("FollowerCurve" + n, 0.3f, -0.99f, 0.99f)),
                                 at(floatParameter("Attack" + n, 20.0f, 1.0f, 1000.0f)),
                                 at(floatParameter("Release" + n, 200.0f, 50.0f, 1000.0f))});
        }
        // The order here is that of the gate struct below: threshold, flip, attack, release.
        // Braced initialisers are evaluated left to right, so the indices also rise in this order.
        gate = {floatParameter("Threshold", -30.0f, -90.0f, 0.0f),
                declare([](Nullable<unsigned long> i)
                        { return new BoolParameter(i, "Flip", false, BoolParameterAttributes()); }),
                floatParameter("GateAttack", 20.0f, 1.0f, 1000.0f),
                floatParameter("GateRelease", 200.0f, 50.0f, 5000.0f)};
        // Slots are stored source by source, so slot k of source s is at s * kSlots + k; source 2,
        // slot 1 is entry 9. BenchCore reads them back with the same formula.
        for (int s = 0; s < kSources; ++s)
            for (int k = 0; k < kSlots; ++k)
            {
                const std::string n = std::to_string(s) + "_" + std::to_string(k);
                SlotIds ids;
                ids.amount = floatParameter("Amount" + n, 0.3f, -1.0f, 1.0f);
                ids.curve = floatParameter("Curve" + n, 0.2f, -0.99f, 0.99f);
                ids.polarity = declare(
                    [=](Nullable<unsigned long> i) {
                        return new ChoiceParameter(i, "Polarity" + n, 0,
                                                   ChoiceParameterAttributes({"Bipolar", "Unipolar"}));
                    });
                ids.stereo = declare(
                    [=](Nullable<unsigned long> i) {
                        return new ChoiceParameter(i, "Stereo" + n, 0,
                                                   ChoiceParameterAttributes({"Mono", "Stereo"}));
                    });
                ids.multiplier = declare(
                    [=](Nullable<unsigned long> i)
                    { return new BoolParameter(i, "Multiplier" + n, false, BoolParameterAttributes()); });
                ids.destination = declare([=](Nullable<unsigned long> i)
                                          { return new DestinationParameter(i, "Destination" + n); });
                slots.push_back(ids);
            }
        // 32 targets, 2 macros, 9 LFO, 8 follower, 4 gate and 192 slot parameters: 247 in total.
        list = std::make_shared<ParameterList>(makers.size());
        // The index comes from the factory's address within makers, so the loop variable has to
        // stay a reference; a copy would give a meaningless difference. Each raw pointer goes
        // straight into a unique_ptr.
        for (auto& make : makers)
            list->addParameter(
                std::unique_ptr<ParameterBase>(make(at(static_cast<unsigned long>(&make - makers.data())))));
    }

    ParameterAttributesTemplates templates;
    std::vector<std::function<ParameterBase*(Nullable<unsigned long>)>> makers;
    std::vector<unsigned long> targets, macros;
    std::vector<LfoModulatorParameters> lfos;
    std::vector<EnvelopeFollowerModulatorParameters> followers;
    struct
    {
        unsigned long threshold, flip, attack, release;
    } gate{};
    std::vector<SlotIds> slots;
    std::shared_ptr<ParameterList> list;
};

// A core with no effect of its own: it only wires the declared parameters to modulators and nodes,
// so the timed work is the framework's.
class BenchCore : public DSPCore
{
public:
    // The properties come from a lambda called on the spot, since the base class needs them before
    // the constructor body runs.
    explicit BenchCore(const BenchList& l)
        : DSPCore(l.list,
                  []
                  {
                      PluginProperties p;
                      p.productId = "bench";
                      p.presetExtension = "bnch";
                      return p;
                  }())
    {
        // The order fixes each source's number s: macros 0 and 1, LFOs 2 to 4, followers 5 and 6,
        // gate 7.
        std::vector<std::shared_ptr<Modulator>> sources;
        for (unsigned long m : l.macros)
            sources.push_back(std::make_shared<MacroModulator>("Macro", at(m)));
        for (const auto& p : l.lfos)
            sources.push_back(std::make_shared<LfoModulator>("LFO", p));
        for (const auto& p : l.followers)
            sources.push_back(std::make_shared<EnvelopeFollowerModulator>("Envelope Follower", p));
        // The threshold goes last here, though it is first in the gate struct.
        sources.push_back(std::make_shared<GateModulator>("Gate", Nullable<unsigned long>(), at(l.gate.flip),
                                                          at(l.gate.attack), at(l.gate.release),
                                                          at(l.gate.threshold)));
        for (std::size_t s = 0; s < sources.size(); ++s)
        {
            getModulationManager()->addModulator(sources[s]);
            for (std::size_t k = 0; k < kSlots; ++k)
            {
                const SlotIds& ids = l.slots[s * kSlots + k];
                ModulationNodeParameters p;
                p.amount = at(ids.amount);
                p.curve = at(ids.curve);
                p.polarity = at(ids.polarity);
                p.stereo = at(ids.stereo);
                p.multiplier = at(ids.multiplier);
                p.destination = at(ids.destination);
                getModulationManager()->addModulationNode(std::make_shared<ModulationNode>(p), sources[s]);
            }
        }
    }
    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    void process(unsigned long, unsigned long) override {}
};

void manager(benchmark::State& state, bool routed)
{
    const auto n = static_cast<unsigned long>(state.range(0));
    BenchList list;
    BenchCore core(list);
    MusicalContext context;
    TransportState transport;
    std::vector<std::vector<float>> input(kChannels, std::vector<float>(kPoolBufferSize));
    // A sine of about 628 samples per cycle. Each block reads it from the start again, so a
    // 64-sample block sees just the rise from 0 to about 0.29.
    for (unsigned long c = 0; c < kChannels; ++c)
        for (std::size_t i = 0; i < input[c].size(); ++i)
            input[c][i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    core.inputBuses.resize(1);
    core.outputBuses.resize(1);
    core.initContext(&context, &transport);
    core.init(kChannels, 48000.0f);
    for (unsigned long c = 0; c < kChannels; ++c)
        core.inputBuses[0].channels[c] = input[c].data();

    ModulationManager& m = *core.getModulationManager();
    // Slot r gets destination value r + 1, so the values run from 1 to 32 and no two slots share
    // one. Unrouted, the destinations keep their defaults while amounts and curves stay the same
    // in both cases.
    if (routed)
        for (std::size_t r = 0; r < list.slots.size(); ++r)
            m.routeParameterChange(at(list.slots[r].destination), static_cast<float>(r + 1));

    ModulationManagerData data;
    data.bus.channelBuffers = core.inputBuses[0].channels;
    auto block = [&]
    {
        core.preProcess(n);
        m.processBlock(data, n, {0, kChannels - 1});
        core.postProcess(n);
    };
    for (int i = 0; i < 8; ++i)
        block(); // the pool is built and every destination takes its array before timing
    for (auto _ : state)
    {
        block();
        benchmark::ClobberMemory();
    }
    // The rate counter multiplies by the iterations and divides by the time; kInvert turns that
    // into time per sample, and 1e-9 makes it nanoseconds. Both channels count: a 64-sample block
    // taking 1.28 microseconds covers 128 samples and reports 10.
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(n * kChannels) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE(manager, idle, false)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(manager, routed32Log, true)->Arg(64)->Arg(512);
