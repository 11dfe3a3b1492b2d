/*
 * Times two costs of the spectrogram view apart from each other: taking in a changed spectrum, and
 * drawing it into a software image. Spectrum owns the arrays and hands out pointers to them, so it
 * has to outlive the view that reads them. The drawing benchmark refreshes once before its loop,
 * then repeats the same picture.
 */
#include "ui/displays/SpectrogramView.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

using namespace Korvel;

namespace
{
constexpr unsigned long kBins = 2048;

// A 2048-bin analysis at 48 kHz with a ripple, so every refresh finds a change.
struct Spectrum
{
    Spectrum() : frequencies(kBins), magnitudes(kBins)
    {
        // Bins lie 24000 / 2048 = 11.71875 Hz apart, so the last is one step below 24 kHz.
        for (unsigned long i = 0; i < kBins; ++i)
            frequencies[i] = 24000.0f * static_cast<float>(i) / static_cast<float>(kBins);
        fill(0);
    }

    void fill(int frame)
    {
        // Swings between -60 and -20; each frame shifts the phase by 0.3 radians.
        for (unsigned long i = 0; i < kBins; ++i)
            magnitudes[i] =
                -40.0f + 20.0f * std::sin(0.01f * static_cast<float>(i) + 0.3f * static_cast<float>(frame));
    }

    DSP::Spectrogram::Output output() { return {frequencies.data(), magnitudes.data(), &count}; }

    std::vector<float> frequencies;
    std::vector<float> magnitudes;
    unsigned long count = kBins;
};

// Gives the benchmark a public way to call drawInCache directly.
struct DrawableView : UI::SpectrogramView
{
    void drawInto(juce::Graphics& g, juce::Rectangle<float> area) { drawInCache(g, area); }
};

void refresh(benchmark::State& state)
{
    Spectrum spectrum;
    UI::SpectrogramView view;
    view.setSpectrum(spectrum.output());
    int frame = 0;
    for (auto _ : state)
    {
        // Keeps the 2048 sine evaluations of fill out of the measured time.
        state.PauseTiming();
        spectrum.fill(++frame);
        state.ResumeTiming();
        view.refresh(1.0 / 60.0);
    }
}

// Arg: draw mode (1 line, 0 bars).
void draw(benchmark::State& state)
{
    Spectrum spectrum;
    DrawableView view;
    view.setSpectrum(spectrum.output());
    view.drawMode = static_cast<int>(state.range(0));
    view.setControlColour(juce::Colours::orange);
    view.refresh(1.0 / 60.0);
    juce::Image image(juce::Image::ARGB, 1200, 300, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        view.drawInto(g, {0.0f, 0.0f, 1200.0f, 300.0f});
    }
}
} // namespace

BENCHMARK(refresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(draw)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
