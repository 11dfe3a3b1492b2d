// The plug-in as a host drives it: VeltoProcessor's processBlock, 48 kHz stereo, at host block sizes of
// 64, 512 and 4096 samples, default and fully loaded as in EngineBench (the same settings, made through
// the host parameters). Next to EngineBench's figures this is the cost of the audio road itself: MIDI
// list, transport, bus pointers and locks. "ns/sample" is nanoseconds per stereo sample frame;
// "realtime" is seconds of audio processed per second.
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "effect/engine/VeltoDSPCore.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/plugin/VeltoProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;

struct Plugin
{
    Plugin(bool loaded, int blockSize)
    {
        processor.prepareToPlay(kRate, blockSize);
        if (loaded) load();
    }

    void set(unsigned long index, float value)
    {
        auto* host = processor.getParameterTrees().audioParameters.at(index).audioParameter;
        host->setValueNotifyingHost(host->convertTo0to1(value));
    }

    // All five slots filled and on, the cascade and the input filters on, every node of every
    // modulator on its own destination, and an editor attached (its spectra run).
    void load()
    {
        auto& core = static_cast<VeltoDSPCore&>(processor.getCore());
        auto* order = dynamic_cast<Korvel::DSP::StringArrayParameter*>(
            core.getParameterList()->ownedParameters.at(FeedbackEffects).get());
        std::vector<Korvel::DSP::StringArrayParameter::Value> effects;
        for (unsigned long item : {0ul, 7ul, 5ul, 2ul, 10ul}) // distortion, delay, pitch, gate, low-pass
            effects.push_back(order->allValues.at(item));
        order->setValues(effects);
        for (VeltoParamEnum state : {DistortionState, FeedbackDelayState, PitchShifterState,
                                     FeedbackGateState, LowPassState, CascadeShifterOnOff, InputFilterState})
            set(state, 1.0f);
        set(DistortionAmount, 0.5f);

        const unsigned long count = core.getParameterList()->modulatableParameters.size();
        unsigned long slot = 0;
        for (const auto* nodes :
             {&core.macro1Nodes, &core.macro2Nodes, &core.lfo1Nodes, &core.lfo2Nodes, &core.lfo3Nodes,
              &core.envelopeFollower1Nodes, &core.envelopeFollower2Nodes, &core.gateModulatorNodes})
            for (const auto& node : *nodes)
            {
                const auto& p = node->getParameters();
                set(*p.amount, slot % 2 == 0 ? 0.4f : -0.3f);
                set(*p.destination, static_cast<float>(1 + (slot * count) / 32));
                ++slot;
            }
        set(Macro1, 0.7f);
        processor.getCore().setHasUI(true);
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    VeltoProcessor processor;
};

void processBlock(benchmark::State& state, bool loaded)
{
    const int n = static_cast<int>(state.range(0));
    Plugin plugin(loaded, n);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    juce::AudioBuffer<float> input(2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            input.setSample(c, i, d(rng));
    juce::AudioBuffer<float> buffer(input);
    juce::MidiBuffer midi;
    // Past the first blocks, which take over the modulation order and glide the settings in.
    for (int warm = 0; warm < 48000; warm += n)
        plugin.processor.processBlock(buffer, midi);

    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        plugin.processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(n);
    state.counters["ns/sample"] = benchmark::Counter(
        frames * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime"] =
        benchmark::Counter(frames / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void ProcessorDefault(benchmark::State& state)
{
    processBlock(state, false);
}

void ProcessorFullyLoaded(benchmark::State& state)
{
    processBlock(state, true);
}
} // namespace

BENCHMARK(ProcessorDefault)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(ProcessorFullyLoaded)->Arg(64)->Arg(512)->Arg(4096);
