// A synthetic editor of 1200 x 640 logical pixels (the background, 40 sections, 320 knobs) painted through the
// cached renderers into a software image, at pixel scale 1 and 2 (the argument): once from the cache (every
// look already drawn: only blits), once after clearCache(true) (every look drawn again). The counter
// `cachePixels` is the pixels of every cached image together: what the OpenGL context's image cache holds
// when the editor paints through it.
#include "ui/layout/Colors.h"
#include "ui/render/BackgroundComponent.h"
#include "ui/render/CachedRenderer.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace Korvel::UI;

// Logical pixels. The grid divides these evenly across sections: 1200 / 8 = 150 wide and 640 / 5 =
// 128 high.
constexpr int kWidth = 1200, kHeight = 640;
constexpr int kSectionColumns = 8, kSectionRows = 5;
constexpr int kKnobColumns = 4, kKnobRows = 2;

// Without a window nothing is showing; the benchmark paints as a shown editor would.
class Background : public BackgroundComponent
{
public:
    bool isDisplayed() const override { return true; }
};

class Section : public CachedRenderer
{
public:
    // Not opaque, so JUCE also paints what lies behind the section, which shows wherever the skin
    // leaves pixels untouched.
    Section() { setOpaque(false); }
    bool isDisplayed() const override { return true; }

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override
    {
        ContainerSkinData data;
        data.bounds = area;
        data.colour = toJuceColour(Colors::orange);
        skin->drawSection(g, data);
    }
};

class Knob : public CachedRenderer
{
public:
    // The slider just carries a range and a value for the skin to read. It is not added as a child
    // and gets no bounds, so it paints nothing itself.
    Knob() : slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
    {
        setOpaque(false);
        slider.setRange(0.0, 1.0);
        slider.setValue(0.4, juce::dontSendNotification);
    }

    bool isDisplayed() const override { return true; }

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override
    {
        SliderSkinData data;
        data.bounds = area;
        data.colour = toJuceColour(Colors::blue);
        data.slider = &slider;
        skin->drawKnob(g, data);
    }

private:
    juce::Slider slider;
};

class Editor
{
public:
    // Builds the tree from the outside in: 8 x 5 = 40 sections on the background, and 4 x 2 = 8
    // knobs on each section.
    Editor()
    {
        sizes.setSize(kWidth, kHeight);
        background.setBounds(0, 0, kWidth, kHeight);
        background.setVisible(true);

        const int sectionWidth = kWidth / kSectionColumns, sectionHeight = kHeight / kSectionRows;
        for (int i = 0; i < kSectionColumns * kSectionRows; ++i)
        {
            auto& section = *sections.emplace_back(std::make_unique<Section>());
            // Row-major placement: i = 11 gives column 3, row 1, so x = 450 and y = 128.
            section.setBounds((i % kSectionColumns) * sectionWidth, (i / kSectionColumns) * sectionHeight,
                              sectionWidth, sectionHeight);
            // Three separate links: the child link makes JUCE paint the section, the other two
            // register it with the parent as a cached renderer and as a user of the skin. The
            // knobs are tied to their section in the same way.
            background.addAndMakeVisible(section);
            background.addCachedRenderer(&section);
            background.addSkinUser(&section);

            // The top 20 pixels of a section stay free of knobs. Integer division gives 150 / 4 =
            // 37 wide, leaving 2 pixels over at the right, and (128 - 20) / 2 = 54 high.
            const int knobWidth = sectionWidth / kKnobColumns, knobHeight = (sectionHeight - 20) / kKnobRows;
            for (int k = 0; k < kKnobColumns * kKnobRows; ++k)
            {
                auto& knob = *knobs.emplace_back(std::make_unique<Knob>());
                // Relative to the section, not the background: k = 5 gives x = 37 and y = 20 + 54
                // = 74.
                knob.setBounds((k % kKnobColumns) * knobWidth, 20 + (k / kKnobColumns) * knobHeight, knobWidth,
                               knobHeight);
                section.addAndMakeVisible(knob);
                section.addCachedRenderer(&knob);
                section.addSkinUser(&knob);
            }
        }

        // Comes after every section and knob is registered, and before the first paint, because
        // both drawInCache methods draw through the skin pointer.
        background.setSkin(&skin);
    }

    void paint(float scale)
    {
        juce::Graphics g(target(scale));
        // Components keep logical coordinates. The transform stretches them to the target's
        // pixels, so at scale 2 a 150 pixel section covers 300.
        g.addTransform(juce::AffineTransform::scale(scale));
        background.paintEntireComponent(g, false);
    }

    // Meaningful after a paint, once the caches hold images; a null juce::Image has width and
    // height 0 and adds nothing. The width is converted first, so the product is computed in
    // double.
    double cachePixels() const
    {
        const auto pixels = [](const CachedRenderer& r)
        { return static_cast<double>(r.getCachedImage().getWidth()) * r.getCachedImage().getHeight(); };
        double total = pixels(background);
        for (const auto& s : sections)
            total += pixels(*s);
        for (const auto& k : knobs)
            total += pixels(*k);
        return total;
    }

    // Public so that afterClear can reach clearCache. As the first member it is destroyed last,
    // after the sections that are its children.
    Background background;

private:
    // Reuses the image while the scale stays the same, so repeated paints don't pay for
    // allocation. Comparing the width is enough, since the height follows from the same scale:
    // scale 2 gives 2400 x 1280.
    juce::Image& target(float scale)
    {
        const int width = static_cast<int>(std::ceil(kWidth * scale));
        if (image.getWidth() != width)
            image = juce::Image(juce::Image::ARGB, width, static_cast<int>(std::ceil(kHeight * scale)), true,
                                juce::SoftwareImageType());
        return image;
    }

    SizeReferenceComponent sizes;
    // Has to follow `sizes`, which its constructor is given.
    DefaultSkin skin{sizes};
    std::vector<std::unique_ptr<Section>> sections;
    std::vector<std::unique_ptr<Knob>> knobs;
    juce::Image image;
};

void fromCache(benchmark::State& state)
{
    const auto scale = static_cast<float>(state.range(0));
    Editor editor;
    // An untimed paint that fills the caches and allocates the target, so the loop starts with
    // both in place.
    editor.paint(scale);
    for (auto _ : state)
    {
        editor.paint(scale);
        benchmark::ClobberMemory();
    }
    state.counters["cachePixels"] = editor.cachePixels();
}

void afterClear(benchmark::State& state)
{
    const auto scale = static_cast<float>(state.range(0));
    Editor editor;
    editor.paint(scale);
    for (auto _ : state)
    {
        // Inside the timed loop, so the figure includes emptying the caches as well as drawing
        // them again.
        editor.background.clearCache(true);
        editor.paint(scale);
        benchmark::ClobberMemory();
    }
    state.counters["cachePixels"] = editor.cachePixels();
}
} // namespace

BENCHMARK(fromCache)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(afterClear)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
