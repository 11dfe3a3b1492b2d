// The library's editor over the product's whole design (VeltoProcessor's createEditor), headless:
// - IdleEditorSecond: one second of an idle open editor's message-thread work, 95 refresh passes and 63
//   timer ticks with nothing queued; "core_percent" is that second's share of one core. Without a display
//   no control is showing, so controls' own refresh and all painting are not in it.
// - ProcessBlock: VeltoProcessor's processBlock at 48 kHz stereo, 512 samples: 0 detached, 1 with the editor
//   attached (its reports queued, its passes run between blocks untimed), 2 with no editor but the core
//   told that one shows (it then feeds what an editor shows, such as the spectra): 1 against 2 is the
//   editor's own cost, 2 against 0 the core's. "ns/sample" is nanoseconds per stereo sample frame.
#include "effect/plugin/VeltoProcessor.h"
#include "ui/editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
using Korvel::UI::PluginEditor;

std::unique_ptr<PluginEditor> openEditor(VeltoProcessor& processor)
{
    std::unique_ptr<PluginEditor> editor(dynamic_cast<PluginEditor*>(processor.createEditor()));
    // The benchmark hands the timestamps.
    editor->vBlankAttachment.reset();
    return editor;
}

void IdleEditorSecond(benchmark::State& state)
{
    VeltoProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    auto editor = openEditor(processor);
    double t = 1.0;
    editor->onDisplayRefresh(t);
    t += 0.3;
    editor->onDisplayRefresh(t); // the frame laid out, the first state applied
    editor->timerCallback();

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 95; ++i)
        {
            t += 1.0 / 95.0;
            editor->onDisplayRefresh(t);
        }
        for (int i = 0; i < 63; ++i)
            editor->timerCallback();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(IdleEditorSecond)->Unit(benchmark::kMicrosecond);

void ProcessBlock(benchmark::State& state)
{
    constexpr int kBlock = 512;
    VeltoProcessor processor;
    processor.prepareToPlay(48000.0, kBlock);
    std::unique_ptr<PluginEditor> editor;
    if (state.range(0) == 1) editor = openEditor(processor);
    if (state.range(0) == 2) processor.getCore().setHasUI(true);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random(1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlock; ++i)
            buffer.setSample(c, i, random.nextFloat() - 0.5f);
    double t = 1.0;
    int blocks = 0;
    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        // What the editor's passes take from the queues, about one per block at this size.
        if (editor != nullptr && (++blocks % 4) == 0)
        {
            state.PauseTiming();
            t += 1.0 / 95.0;
            editor->onDisplayRefresh(t);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.counters["ns/sample"] = benchmark::Counter(
        kBlock * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(state.range(0) == 0 ? "detached" : state.range(0) == 1 ? "editor attached" : "core shows, no editor");
}
BENCHMARK(ProcessBlock)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
} // namespace
