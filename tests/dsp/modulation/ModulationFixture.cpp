/*
 * Builds a parameter list, a core wired to it and a rig that drives both, so that tests can
 * exercise modulation block by block. The list constructor first records a factory for each
 * parameter and hands out its index, then creates the ParameterList with the final count and runs
 * the factories in the same order. The core turns those indices into modulators and nodes and
 * registers them with its modulation manager. The rig sends each change first to the parameter and
 * then to the manager, and splits a block in two halves so that a test can read the modulated
 * values in between.
 */
#include "ModulationFixture.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/UIParameter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Korvel::Test
{
using namespace DSP;

namespace
{
Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// min * (max / min)^x and back: a frequency knob.
void logRatioToValue(float min, float max, float* x, unsigned long n)
{
    // Converts n ratios in place. With min 20 and max 20000, a ratio of 0 gives 20, 0.5 gives 20 *
    // sqrt(1000), about 632, and 1 gives 20000. Both limits have to be above zero for the curve to
    // make sense.
    for (unsigned long i = 0; i < n; ++i)
        x[i] = min * std::pow(max / min, x[i]);
}
void logValueToRatio(float min, float max, float* x, unsigned long n)
{
    // Undoes logRatioToValue up to rounding: over 20 .. 20000 the value 1000 gives log(50) /
    // log(1000), about 0.566. Values have to be positive, since the logarithm of zero or less is
    // no usable ratio.
    for (unsigned long i = 0; i < n; ++i)
        x[i] = std::log(x[i] / min) / std::log(max / min);
}
} // namespace

ModulationNodeParameters SlotIds::parameters() const
{
    ModulationNodeParameters p;
    p.visualizer = at(visualizer);
    p.destination = at(destination);
    p.amount = at(amount);
    p.curve = at(curve);
    p.polarity = at(polarity);
    p.stereo = at(stereo);
    p.multiplier = at(multiplier);
    return p;
}

LfoModulatorParameters LfoIds::parameters() const
{
    LfoModulatorParameters p;
    p.visualizer = at(visualizer);
    p.freeRate = at(freeRate);
    p.phase = at(phase);
    p.curve = at(curve);
    p.smooth = at(smooth);
    p.waveform = at(waveform);
    p.syncMode = at(syncMode);
    p.noTriplets = at(noTriplets);
    return p;
}

EnvelopeFollowerModulatorParameters FollowerIds::parameters() const
{
    // Matched by position, and all five have the same type: two swapped entries would still
    // compile and bind the wrong parameters.
    return {at(visualizer), at(gain), at(curve), at(attack), at(release)};
}

ModulationFixtureList::ModulationFixtureList(float rampTime)
{
    // Reserves the next index at once but leaves the parameter itself for later, because the
    // ParameterList is created with the total count, which is known only after the last
    // declaration.
    auto declare = [this](auto make)
    {
        const unsigned long index = next++;
        // The index is copied into the factory because next has moved on by the time the factory
        // runs. The unique_ptr takes ownership of the raw pointer that make returns.
        declarations.push_back([make, index] { return std::unique_ptr<ParameterBase>(make(at(index))); });
        return index;
    };
    auto floatParameter = [&](std::string name, float def, float min, float max, ParameterUnit unit)
    {
        // The inner lambdas of these helpers capture by value: name, default and attributes belong
        // to the helper call and are gone when the factories run at the end of the constructor.
        FloatParameterAttributes a(min, max, unit);
        a.rampTime = rampTime;
        return declare([=](Nullable<unsigned long> i) { return new FloatParameter(i, name, def, a); });
    };
    auto switchParameter = [&](std::string name)
    {
        return declare([=](Nullable<unsigned long> i)
                       { return new BoolParameter(i, name, false, BoolParameterAttributes()); });
    };
    auto choiceParameter = [&](std::string name, std::vector<std::string> choices)
    {
        return declare([=](Nullable<unsigned long> i)
                       { return new ChoiceParameter(i, name, 0, ChoiceParameterAttributes(choices)); });
    };
    auto visualizer = [&](std::string name)
    { return declare([=](Nullable<unsigned long> i) { return new UIParameter(i, name); }); };

    level = floatParameter("Level", 0.5f, 0.0f, 1.0f, ParameterUnit::Percent);
    {
        FloatParameterAttributes a(20.0f, 20000.0f, ParameterUnit::Hertz);
        a.rampTime = rampTime;
        // The pair has to stay inverse to each other, and both take their limits from the
        // attributes' range.
        a.ratioToValueFunction = logRatioToValue;
        a.valueToRatioFunction = logValueToRatio;
        frequency = declare([=](Nullable<unsigned long> i)
                            { return new FloatParameter(i, "Frequency", 1000.0f, a); });
    }
    {
        IntParameterAttributes a(-12, 12, ParameterUnit::Semitones);
        a.rampTime = rampTime;
        semitones =
            declare([=](Nullable<unsigned long> i) { return new IntParameter(i, "Semitones", 0, a); });
    }
    {
        FractionParameterAttributes a({{1, 8, 0.125f}, {1, 4, 0.25f}, {1, 2, 0.5f}}, false);
        a.rampTime = rampTime;
        division = declare(
            [=](Nullable<unsigned long> i) {
                return new FractionParameter(i, "Division", Fraction{1, 4, 0.25f}, a);
            });
    }
    {
        BoolParameterAttributes a;
        // Unlike the switches made by switchParameter, which keep the default attributes, this one
        // holds a continuous value with a ramp, so it can serve as a destination beside the
        // numeric parameters.
        a.valueType = ParameterValueType::Continuous;
        a.rampTime = rampTime;
        freeze = declare([=](Nullable<unsigned long> i) { return new BoolParameter(i, "Freeze", false, a); });
    }

    // Declares seven parameters for each of four slots, so a source's slots take 28 consecutive
    // indices. Names count from 1 while the array counts from 0: slot 1 of the first LFO holds
    // "Lfo1Amount2".
    auto addSlots = [&](int source, const std::string& name)
    {
        for (int s = 0; s < 4; ++s)
        {
            const std::string digit = std::to_string(s + 1);
            SlotIds& ids = slots[static_cast<std::size_t>(source)][static_cast<std::size_t>(s)];
            ids.amount = floatParameter(name + "Amount" + digit, 0.0f, -1.0f, 1.0f, ParameterUnit::Percent);
            ids.curve = floatParameter(name + "Curve" + digit, 0.0f, -0.99f, 0.99f, ParameterUnit::None);
            ids.polarity = choiceParameter(name + "Polarity" + digit, {"Bipolar", "Unipolar"});
            ids.stereo = choiceParameter(name + "Stereo" + digit, {"Mono", "Stereo"});
            ids.multiplier = switchParameter(name + "Multiplier" + digit);
            ids.visualizer = visualizer(name + "Visualizer" + digit);
            ids.destination = declare([=](Nullable<unsigned long> i)
                                      { return new DestinationParameter(i, name + "Destination" + digit); });
        }
    };

    for (int m = 0; m < 2; ++m)
    {
        const std::string name = "Macro" + std::to_string(m + 1);
        macros[static_cast<std::size_t>(m)] = floatParameter(name, 0.0f, 0.0f, 1.0f, ParameterUnit::Percent);
        // Adding the loop counter to the first enumerator relies on sources of one kind being
        // neighbours in Source; the LFOs and followers below do the same.
        addSlots(Macro1 + m, name);
    }
    for (int l = 0; l < 3; ++l)
    {
        const std::string name = "Lfo" + std::to_string(l + 1);
        LfoIds& ids = lfos[static_cast<std::size_t>(l)];
        ids.visualizer = visualizer(name + "Visualizer");
        ids.freeRate = floatParameter(name + "FreeRate", 1.0f, 0.015625f, 40.0f, ParameterUnit::Rate);
        ids.curve = floatParameter(name + "Curve", 0.0f, -0.99f, 0.99f, ParameterUnit::None);
        ids.phase = floatParameter(name + "Phase", 0.0f, -0.5f, 0.5f, ParameterUnit::None);
        ids.smooth = floatParameter(name + "Smooth", 0.0f, 0.0f, 500.0f, ParameterUnit::Milliseconds);
        ids.waveform = choiceParameter(name + "Waveform", {"Cos", "Tri", "Saw", "iSaw", "Square", "Random"});
        ids.syncMode = choiceParameter(name + "SyncMode", {"Free", "Sync", "Beat"});
        ids.noTriplets = switchParameter(name + "NoTriplets");
        addSlots(Lfo1 + l, name);
    }
    for (int f = 0; f < 2; ++f)
    {
        const std::string name = "EnvelopeFollower" + std::to_string(f + 1);
        FollowerIds& ids = followers[static_cast<std::size_t>(f)];
        ids.visualizer = visualizer(name + "Visualizer");
        ids.gain = floatParameter(name + "Gain", 0.0f, -24.0f, 24.0f, ParameterUnit::Decibels);
        ids.curve = floatParameter(name + "Curve", 0.0f, -0.99f, 0.99f, ParameterUnit::None);
        ids.attack = floatParameter(name + "Attack", 20.0f, 1.0f, 1000.0f, ParameterUnit::Milliseconds);
        ids.release = floatParameter(name + "Release", 200.0f, 50.0f, 1000.0f, ParameterUnit::Milliseconds);
        addSlots(Follower1 + f, name);
    }
    gate.visualizer = visualizer("GateModulatorVisualizer");
    gate.threshold = floatParameter("GateModulatorThreshold", 0.0f, -90.0f, 0.0f, ParameterUnit::Decibels);
    gate.flip = switchParameter("GateModulatorFlip");
    gate.attack = floatParameter("GateModulatorAttack", 20.0f, 1.0f, 1000.0f, ParameterUnit::Milliseconds);
    gate.release =
        floatParameter("GateModulatorRelease", 200.0f, 50.0f, 5000.0f, ParameterUnit::Milliseconds);
    addSlots(Gate, "GateModulator");

    // By now next is the number of declarations: 5 destinations, 2 * 29 for the macros, 3 * 36 for
    // the LFOs, 2 * 33 for the followers and 33 for the gate, 270 in all. The factories then run
    // in declaration order, so that parameters are added in the order of their indices.
    list = std::make_shared<ParameterList>(next);
    for (auto& make : declarations)
        list->addParameter(make());
}

// The returned reference belongs to the list. An index past the end is refused by at(), and an
// entry that is not a Parameter throws invalid_argument instead of yielding a null reference.
Parameter& ModulationFixtureList::parameter(unsigned long index) const
{
    auto* p = dynamic_cast<Parameter*>(list->ownedParameters.at(index).get());
    if (p == nullptr) throw std::invalid_argument("no numeric parameter at " + std::to_string(index));
    return *p;
}

// Finds the parameter by address in the list of modulatable parameters and adds one, because
// choice 0 means no destination: the first entry has choice 1.
unsigned long ModulationFixtureList::choiceOf(unsigned long index) const
{
    const auto& targets = list->modulatableParameters;
    const auto it = std::find(targets.begin(), targets.end(), &parameter(index));
    if (it == targets.end())
        throw std::invalid_argument("parameter " + std::to_string(index) + " is no modulation destination");
    return static_cast<unsigned long>(it - targets.begin()) + 1;
}

ModulationTestCore::ModulationTestCore(const ModulationFixtureList& f)
    : DSPCore(f.list,
              []
              {
                  PluginProperties p;
                  p.productId = "modtest";
                  p.presetExtension = "mtst";
                  return p;
              }())
{
    using F = ModulationFixtureList;
    // The array position of each source is its Source value. The registration loop below walks the
    // array, so the manager receives the sources in enum order.
    sources[F::Macro1] = std::make_shared<MacroModulator>("Macro 1", at(f.macros[0]));
    sources[F::Macro2] = std::make_shared<MacroModulator>("Macro 2", at(f.macros[1]));
    for (int l = 0; l < 3; ++l)
        sources[static_cast<std::size_t>(F::Lfo1 + l)] =
            std::make_shared<LfoModulator>("LFO", f.lfos[static_cast<std::size_t>(l)].parameters());
    for (int e = 0; e < 2; ++e)
        sources[static_cast<std::size_t>(F::Follower1 + e)] = std::make_shared<EnvelopeFollowerModulator>(
            "Envelope Follower", f.followers[static_cast<std::size_t>(e)].parameters());
    // The constructor takes threshold last, unlike the field order of GateIds; as the ids share
    // one type, the compiler would not notice a mix-up.
    sources[F::Gate] =
        std::make_shared<GateModulator>("Gate", at(f.gate.visualizer), at(f.gate.flip), at(f.gate.attack),
                                        at(f.gate.release), at(f.gate.threshold));

    for (std::size_t s = 0; s < sources.size(); ++s)
    {
        // The source goes in before its nodes, which are attached to it by the second call.
        getModulationManager()->addModulator(sources[s]);
        for (std::size_t slot = 0; slot < 4; ++slot)
        {
            nodes[s][slot] = std::make_shared<ModulationNode>(f.slots[s][slot].parameters());
            getModulationManager()->addModulationNode(nodes[s][slot], sources[s]);
        }
    }
}

// The fixture is declared before the core and so is built first, which the core needs: its
// constructor reads the fixture's list and ids.
ModulationRig::ModulationRig(unsigned long channelCount, float sampleRate, float rampTime)
    : fixture(rampTime), core(fixture), input(channelCount), channels(channelCount)
{
    // Both buses have to exist before the first block, since startBlock writes into inputBuses[0].
    core.inputBuses.resize(1);
    core.outputBuses.resize(1);
    core.initContext(&context, &transport);
    core.init(channelCount, sampleRate);
}

// The manager's answer is dropped on purpose: for some parameters, such as a slot's amount, nobody
// takes the change and the new value is simply read from the parameter.
void ModulationRig::change(unsigned long index, float value)
{
    fixture.parameter(index).setValue(value);
    core.manager().routeParameterChange(at(index), value);
}

// Takes the index of the destination parameter, not its choice number; choiceOf translates it and
// throws if it cannot be modulated. A source or slot out of range throws from at().
void ModulationRig::route(int source, int slot, unsigned long destination)
{
    const auto& ids = fixture.slots.at(static_cast<std::size_t>(source)).at(static_cast<std::size_t>(slot));
    change(ids.destination, static_cast<float>(fixture.choiceOf(destination)));
}

void ModulationRig::clearRoute(int source, int slot)
{
    // Choice 0 is "none".
    change(fixture.slots.at(static_cast<std::size_t>(source)).at(static_cast<std::size_t>(slot)).destination,
           0.0f);
}

// With the defaults this is 8 * 512 = 4096 samples, about 85 ms at 48 kHz, well beyond the 20 ms
// default ramp of 960 samples.
void ModulationRig::settle(unsigned long n, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        runBlock(n);
}

void ModulationRig::startBlock(unsigned long n)
{
    for (unsigned long c = 0; c < channels; ++c)
        core.inputBuses[0].channels[c] = input.channel(c);
    core.setBlockBufferOffset(0);
    core.preProcess(n);
    core.setVoiceIndex(0, 0);
    core.manager().setVoiceIndex(0, 0);
    ModulationManagerData data;
    // The manager gets the same channel pointers and offset as the core, so followers and gate
    // hear the rig's input.
    data.bus.channelBuffers = core.inputBuses[0].channels;
    data.bus.offset = core.getBlockBufferOffset();
    // The range names the first and last channel, 0 and 1 for stereo, so the rig needs at least
    // one channel: with none the unsigned subtraction would wrap.
    core.manager().processBlock(data, n, {0, channels - 1, false});
}

void ModulationRig::endBlock(unsigned long n)
{
    // Does nothing in ModulationTestCore; it keeps its place in the sequence between the manager
    // and post-process.
    core.process(n, 0);
    core.postProcess(n);
}

// Returns a copy, so the result outlives the block. A parameter without per-sample data for the
// channel holds one value for the whole block, which is repeated n times; otherwise n must not
// exceed the block that was run.
std::vector<float> ModulationRig::seen(unsigned long index, unsigned long c, unsigned long n) const
{
    const ValueContainer v = fixture.parameter(index).parameterValue->getValue(0);
    const float* x = v.channelData(c);
    if (x == nullptr) return std::vector<float>(n, v.value);
    return {x, x + n};
}
} // namespace Korvel::Test
