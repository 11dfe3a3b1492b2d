// How fast an instance comes and goes in-process: VeltoProcessor made, prepared, its first block, and a
// later prepare at another rate, 48 kHz stereo at a 512-sample block. The formats as a host loads them
// are velto_bench_hosted's. Tests only check that instances do not hang; the speed is measured here.
#include "plugin/LatestVersionRequester.h"
#include "effect/plugin/VeltoProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// A fresh empty HOME (no user presets to scan, whatever this machine holds) and no update check.
struct Runtime
{
    Runtime()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velto-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
        {
            home = pattern;
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_DATA_HOME");
        }
        // Set but empty: no instance asks the network.
        setenv(Korvel::LatestVersionRequester::endPointVariable, "", 1);
    }
    ~Runtime()
    {
        std::error_code ignored;
        if (!home.empty()) std::filesystem::remove_all(home, ignored);
    }
    std::filesystem::path home;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
};

Runtime& runtime()
{
    static Runtime instance;
    return instance;
}

void processOneBlock(VeltoProcessor& processor)
{
    juce::AudioBuffer<float> buffer(2, kBlock);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    benchmark::DoNotOptimize(buffer.getReadPointer(0));
}

// Construction and destruction together, as a host scanning or duplicating instances sees them.
void CreateAndDestroy(benchmark::State& state)
{
    runtime();
    for (auto _ : state)
    {
        auto processor = std::make_unique<VeltoProcessor>();
        benchmark::DoNotOptimize(processor.get());
    }
}

void CreatePrepareAndFirstBlock(benchmark::State& state)
{
    runtime();
    for (auto _ : state)
    {
        auto processor = std::make_unique<VeltoProcessor>();
        processor->prepareToPlay(kRate, kBlock);
        processOneBlock(*processor);
        state.PauseTiming(); // destruction is CreateAndDestroy's
        processor.reset();
        state.ResumeTiming();
    }
}

// A prepared instance prepared again, alternating the rate so that every call changes something.
void Prepare(benchmark::State& state)
{
    runtime();
    VeltoProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    processOneBlock(processor);
    bool other = false;
    for (auto _ : state)
    {
        other = !other;
        processor.prepareToPlay(other ? 44100.0 : kRate, kBlock);
    }
}

// The first block after a prepare: everything it still has to set up.
void FirstBlockAfterPrepare(benchmark::State& state)
{
    runtime();
    VeltoProcessor processor;
    bool other = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        other = !other;
        processor.prepareToPlay(other ? 44100.0 : kRate, kBlock);
        state.ResumeTiming();
        processOneBlock(processor);
    }
}
} // namespace

BENCHMARK(CreateAndDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(CreatePrepareAndFirstBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstBlockAfterPrepare)->Unit(benchmark::kMicrosecond);
