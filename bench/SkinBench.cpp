// The default skin's drawing of what a full-window repaint of the editor is made of, into a software
// image at pixel scale 1 and 2 (the argument). The whole repaint at 100 % should stay under 8 ms.
#include "ui/layout/Colors.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace
{
using namespace Korvel::UI;

// The editor at 1200 x 640 logical pixels, drawn at one pixel scale.
class Canvas
{
public:
    // Members are built in declaration order, so the image exists before the graphics context that
    // draws into it. At scale 2 the image is 2400 x 1280.
    explicit Canvas(float pixelScale)
        : scale(pixelScale), image(juce::Image::ARGB, juce::roundToInt(1200 * pixelScale),
                                   juce::roundToInt(640 * pixelScale), true, juce::SoftwareImageType()),
          context(image)
    {
        sizes.setSize(1200, 640);
        sizes.pixelScale = pixelScale;
    }

    // A logical rectangle in the image's physical pixels.
    juce::Rectangle<float> area(float x, float y, float width, float height) const
    {
        // Scales position and size alike: (10, 40, 380, 300) at scale 2 becomes (20, 80, 760,
        // 600). The context has no transform of its own, so drawing code has to pass its
        // rectangles through here.
        return juce::Rectangle<float>(x, y, width, height) * scale;
    }

    float scale;
    SizeReferenceComponent sizes;
    DefaultSkin skin{sizes};
    juce::Image image;
    juce::Graphics context;
};

// Builds the canvas once, outside the timing, then times the callback alone. The image is not
// cleared between iterations, so each one draws over the result of the one before. The callback
// runs before this returns, which lets callers capture their locals by reference.
void run(benchmark::State& state, const std::function<void(Canvas&)>& draw)
{
    Canvas canvas(static_cast<float>(state.range(0)));
    for (auto _ : state)
    {
        draw(canvas);
        benchmark::ClobberMemory();
    }
}

const auto blue = toJuceColour(Colors::blue);
const float values[2]{0.3f, 0.7f};

void background(benchmark::State& state)
{
    // Covers the entire image at either scale.
    run(state, [](Canvas& c) { c.skin.drawBackground(c.context, c.area(0, 0, 1200, 640)); });
}

void section(benchmark::State& state)
{
    ContainerSkinData data;
    data.colour = toJuceColour(Colors::orange);
    run(state, [&](Canvas& c) {
        // Set inside the callback because the scale is known to the canvas, which does not exist
        // until run creates it. The other benchmarks fill in their bounds here for the same
        // reason.
        data.bounds = c.area(10, 40, 380, 300);
        c.skin.drawSection(c.context, data);
    });
}

// The TextButton supplies the text and toggle state that the skin data points to. It must outlive
// the run, and it is not painted as a component itself.
void button(benchmark::State& state, bool isOn)
{
    juce::TextButton inner("Sync");
    inner.setToggleState(isOn, juce::dontSendNotification);
    ButtonSkinData data;
    data.colour = blue;
    data.button = &inner;
    run(state, [&](Canvas& c) {
        data.bounds = c.area(20, 60, 80, 26);
        c.skin.drawButton(c.context, data);
    });
}

// BENCHMARK registers a function that takes the state alone, so the toggle state is fixed in this
// wrapper and in the next one.
void buttonOn(benchmark::State& state)
{
    button(state, true);
}

void buttonOff(benchmark::State& state)
{
    button(state, false);
}

void knob(benchmark::State& state)
{
    juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange(0.0, 1.0);
    // 0.4 in a range of 0 to 1 puts the knob at 40 % of its travel. No listener is told of the
    // change.
    slider.setValue(0.4, juce::dontSendNotification);
    SliderSkinData data;
    data.colour = blue;
    data.slider = &slider;
    run(state, [&](Canvas& c) {
        data.bounds = c.area(20, 100, 60, 60);
        c.skin.drawKnob(c.context, data);
    });
}

void slider(benchmark::State& state)
{
    juce::Slider inner(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    inner.setRange(0.0, 1.0);
    inner.setValue(0.6, juce::dontSendNotification);
    SliderSkinData data;
    data.colour = blue;
    data.slider = &inner;
    run(state, [&](Canvas& c) {
        // The component itself is sized in physical pixels, 320 x 48 at scale 2, and this call is
        // part of the timed work.
        inner.setBounds(c.area(20, 180, 160, 24).toNearestInt());
        // Local bounds start at (0, 0), so the slider is drawn in the image's top left corner and
        // the position (20, 180) affects just the component.
        data.bounds = inner.getLocalBounds().toFloat();
        c.skin.drawHorizontalSlider(c.context, data);
    });
}

void radioRow(benchmark::State& state)
{
    RadioSkinData data;
    data.colour = blue;
    data.texts = {"Sine", "Triangle", "Saw", "Square"};
    // A float, unlike a plain index into the four texts.
    data.selectedPosition = 1.0f;
    run(state, [&](Canvas& c) {
        data.bounds = c.area(20, 220, 240, 24);
        c.skin.drawRadioButton(c.context, data);
    });
}

void visualizer(benchmark::State& state)
{
    ValueVisualizerSkinData data;
    data.colour = blue;
    data.numValues = 2;
    // Points to the file-level array, which outlives the run. Both values lie below the maximum of
    // 1 set next.
    data.values = values;
    data.maximum = 1.0f;
    run(state, [&](Canvas& c) {
        data.bounds = c.area(20, 260, 120, 60);
        // Background and values are drawn in the same iteration, so the figure is the sum of the
        // two.
        c.skin.drawValueVisualizerBackground(c.context, data);
        c.skin.drawValueVisualizer(c.context, data);
    });
}
} // namespace

// The argument becomes the canvas scale. Going from 1 to 2 doubles both sides, so an area holds
// four times the pixels.
BENCHMARK(background)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(section)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(buttonOn)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(buttonOff)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(knob)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(slider)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(radioRow)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(visualizer)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
