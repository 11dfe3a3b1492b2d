// 100 knobs of the editor repainted after a modulation update (each blits its cached body and draws its
// overlay) and after a value change (each body is drawn again into its cache first), at pixel scale 1 and 2
// (the argument). A full-window repaint should stay under 8 ms.
#include "ui/controls/KnobSliderControl.h"
#include "ui/layout/Colors.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
using namespace Korvel::UI;

constexpr int kKnobs = 100;
constexpr int kColumns = 10;
constexpr int kKnobSize = 56;

// Painted as on screen: every paint goes through.
class ShownKnob : public KnobSliderControl
{
public:
    bool isDisplayed() const override { return true; }
};

// The editor's window, 1200 x 640 logical pixels, holding a grid of bound-looking knobs.
class Window
{
public:
    explicit Window(float pixelScale)
        : image(juce::Image::ARGB, juce::roundToInt(1200 * pixelScale), juce::roundToInt(640 * pixelScale),
                true, juce::SoftwareImageType()),
          context(image)
    {
        sizes.setSize(1200, 640);
        root.setSize(1200, 640);
        context.addTransform(juce::AffineTransform::scale(pixelScale));
        for (int i = 0; i < kKnobs; ++i)
        {
            auto knob = std::make_unique<ShownKnob>();
            knob->setSkin(&skin);
            knob->setControlColour(toJuceColour(Colors::blue));
            knob->getSlider().setRange(0.0, 1.0);
            knob->setBounds(20 + (i % kColumns) * 116, 20 + (i / kColumns) * 60, kKnobSize, kKnobSize);
            root.addAndMakeVisible(*knob);
            knobs.push_back(std::move(knob));
        }
        paint(); // every body in its cache
    }

    void paint() { root.paintEntireComponent(context, false); }

    SizeReferenceComponent sizes;
    DefaultSkin skin{sizes};
    juce::Component root;
    std::vector<std::unique_ptr<ShownKnob>> knobs;
    juce::Image image;
    juce::Graphics context;
};

void afterModulation(benchmark::State& state)
{
    Window window(static_cast<float>(state.range(0)));
    std::array<std::array<float, 2>, 2> blocks{{{0.3f, 0.7f}, {0.4f, 0.6f}}};
    int turn = 0;
    for (auto _ : state)
    {
        auto& block = blocks[static_cast<size_t>(turn++ & 1)];
        for (auto& knob : window.knobs)
            knob->visualizableValueChanged(0ul, block.data(), block.size(), 0.0f, 1.0f, 0.0f);
        window.paint();
        benchmark::ClobberMemory();
    }
}

void afterValueChange(benchmark::State& state)
{
    Window window(static_cast<float>(state.range(0)));
    int turn = 0;
    for (auto _ : state)
    {
        const double value = (turn++ & 1) != 0 ? 0.25 : 0.75;
        for (auto& knob : window.knobs)
            knob->getSlider().setValue(value, juce::sendNotificationSync);
        window.paint();
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(afterModulation)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(afterValueChange)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
