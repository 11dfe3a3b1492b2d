// How fast an instance comes through a host's hands: this build's VST3 and LV2 loaded by JUCE's hosting
// (as velto_host_tests loads them), made, prepared and run for a first block, 48 kHz stereo at 512
// samples. The LV2 wrapper builds its instance again at prepare, which shows here. HOME is a fresh empty
// folder and the update check is off, as in the host tests.
#include "hosts/IsolatedHome.h"
#include "hosts/PluginLoader.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>

namespace
{
using Korvel::Test::PluginFormat;
using Korvel::Test::PluginLoader;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

PluginFormat formatOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? PluginFormat::Vst3 : PluginFormat::Lv2;
}

void processOneBlock(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(std::max(2, instance.getTotalNumOutputChannels()), kBlock);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
    benchmark::DoNotOptimize(buffer.getReadPointer(0));
}

void Instantiate(benchmark::State& state)
{
    const auto& loader = PluginLoader::forFormat(formatOf(state));
    state.SetLabel(Korvel::Test::formatName(formatOf(state)));
    for (auto _ : state)
    {
        auto instance = loader.instantiate(kRate, kBlock);
        state.PauseTiming(); // destruction is not part of it
        instance.reset();
        state.ResumeTiming();
    }
}

void FirstPrepare(benchmark::State& state)
{
    const auto& loader = PluginLoader::forFormat(formatOf(state));
    state.SetLabel(Korvel::Test::formatName(formatOf(state)));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto instance = loader.instantiate(kRate, kBlock);
        state.ResumeTiming();
        instance->prepareToPlay(kRate, kBlock);
        state.PauseTiming();
        instance.reset();
        state.ResumeTiming();
    }
}

void FirstBlock(benchmark::State& state)
{
    const auto& loader = PluginLoader::forFormat(formatOf(state));
    state.SetLabel(Korvel::Test::formatName(formatOf(state)));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto instance = loader.instantiate(kRate, kBlock);
        instance->prepareToPlay(kRate, kBlock);
        state.ResumeTiming();
        processOneBlock(*instance);
        state.PauseTiming();
        instance->releaseResources();
        instance.reset();
        state.ResumeTiming();
    }
}
} // namespace

// 0: VST3, 1: LV2.
BENCHMARK(Instantiate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstPrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// JUCE's message thread is this thread, as in a host; instances are made and destroyed on it.
int main(int argc, char** argv)
{
    Korvel::Test::IsolatedHome home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
