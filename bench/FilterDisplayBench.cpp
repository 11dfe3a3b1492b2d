// The filter display's response curves: a full draw of a curve as wide as the argument (physical pixels)
// with its point curve and two channel curves of a modulated filter group, and a display refresh when
// nothing changed. The editor refreshes each showing display 95 times a second: an idle editor should stay
// under 2 % of a core, about 200 µs per refresh for all its displays together.
#include "dsp/blocks/FilterGroup.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/VisualizableValue.h"
#include "ui/displays/FilterCurve.h"
#include "ui/layout/Container.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
using namespace Korvel;

struct Curve : UI::FilterCurve
{
    using FilterCurve::drawInCache;
};

// A high-pass and a low-pass band over a prepared stereo filter group that has run once, the first band's
// frequency modulated in both channels, as the input filter's display sees it.
class Display
{
public:
    explicit Display(int width)
        : group(std::make_shared<DSP::FilterGroup>(
              std::vector<DSP::BiquadFilterType>{DSP::HighPass, DSP::LowPass})),
          image(juce::Image::ARGB, width, 300, true, juce::SoftwareImageType()), graphics(image)
    {
        sizes.setSize(100, 360);
        group->init(2, 48000.0f);
        for (unsigned long b = 0; b < 2; ++b)
        {
            frequencies.push_back(std::make_unique<DSP::FloatParameter>(
                2 * b, "Frequency", b == 0 ? 100.0f : 5000.0f,
                DSP::FloatParameterAttributes(20.0f, 20000.0f, DSP::ParameterUnit::None)));
            resonances.push_back(std::make_unique<DSP::FloatParameter>(
                2 * b + 1, "Resonance", 0.0f,
                DSP::FloatParameterAttributes(-24.0f, 24.0f, DSP::ParameterUnit::None)));
            record.addGroup({{0ul, {frequencies.back().get(), nullptr, nullptr}},
                             {1ul, {resonances.back().get(), nullptr, nullptr}}});
        }
        auto* modulated = frequencies[0]->getModulatedValue();
        modulated->setChannelCount(2);
        modulated->state.store(DSP::VisualizableValue::kShown);

        runFilterOnce();
        curve.setSkin(&skin);
        curve.setSize(width, 300);
        UI::Container container;
        curve.init(container, record);
        curve.setGainRange(-24.0f, 24.0f);
        curve.setFilterRef(group.get());
        draw();
    }

    void draw() { curve.drawInCache(graphics, image.getBounds().toFloat()); }
    Curve curve;

private:
    void runFilterOnce()
    {
        std::vector<float> left(64), right(64);
        float* channels[] = {left.data(), right.data()};
        DSP::FilterGroupData data;
        data.bus.channelBuffers = channels;
        data.filterData.resize(2);
        data.filterData[0].frequency.value = 100.0f;
        data.filterData[1].frequency.value = 5000.0f;
        group->processBlock(data, 64, {0, 1, false});
    }

    UI::SizeReferenceComponent sizes;
    UI::DefaultSkin skin{sizes};
    std::shared_ptr<DSP::FilterGroup> group;
    std::vector<std::unique_ptr<DSP::FloatParameter>> frequencies, resonances;
    DSP::ParametersData record;
    juce::Image image;
    juce::Graphics graphics;
};

void drawCurves(benchmark::State& state)
{
    Display display(static_cast<int>(state.range(0)));
    for (auto _ : state)
        display.draw();
}

void refreshUnchanged(benchmark::State& state)
{
    Display display(static_cast<int>(state.range(0)));
    display.curve.refresh(0.0105); // takes the points' first values
    for (auto _ : state)
        display.curve.refresh(0.0105);
}
} // namespace

BENCHMARK(drawCurves)->Arg(1200)->Arg(2400)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshUnchanged)->Arg(1200)->Arg(2400)->Unit(benchmark::kMicrosecond);
