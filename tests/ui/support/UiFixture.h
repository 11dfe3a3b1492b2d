#pragma once

#include "dsp/framework/DSPCore.h"
#include "plugin/PluginProcessor.h"
#include "ui/layout/Container.h"
#include "ui/layout/Design.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The editor's small shared product: a float, a bool and a choice parameter, three effect blocks ordered
// into two slots by a string-array parameter, and a design with two pages, an alternative and an
// activation condition. The processor draws without OpenGL.
namespace Korvel::Test
{
enum UiParameter : unsigned long
{
    UiLevel,   // float 0..1, default 0.5
    UiEnabled, // bool, default on: the "Output" section's switch and activation condition
    UiShape,   // choice "Knob", "Slider", "Both": picks the knob or its alternative slider
    UiAlphaOn, // bool, default on: block "Alpha" (id 0)
    UiBetaOn,  // bool, default off: block "Beta" (id 1)
    UiGammaOn, // bool, default on: block "Gamma" (id 2)
    UiOrder,   // string array of two slots over "Alpha", "Beta", "Gamma" (ids 0, 1, 2); default empty
    UiTrim,    // float 0..1 with a display name of 60 characters
    UiParameterCount
};

// Root (a page without title or margins), in one row:
// - "Main", a blue section with the pages "One" and "Two" (page selector number 0):
//   - "One": the knob "Level" (UiLevel) with its alternative, the horizontal slider "Level", chosen by
//     UiShape ({0, 1, 0}: "Both" shows the knob), and the horizontal radio buttons "Shape" (UiShape);
//   - "Two": the slot container (no title, no margins, UiOrder) holding, in design order, the blocks
//     "Beta" (id 1, yellow) and "Alpha" (id 0, red), each with a slot, and "Gamma" (id 2, mauve) without
//     a weight, so without a slot. Each block has its on/off switch and is active while it is on.
// - "Output", a green section switched by UiEnabled and active while it is on, holding an untitled knob of
//   UiTrim (its label falls back to the parameter's name, cut to 50 characters).
class UiFixtureDesign : public UI::Design
{
public:
    UiFixtureDesign();
    UI::Container& getStack() override { return stack; }
    PluginSize getPluginSize() const override { return {400, 200, 0.5f, 2.0f}; }

    UI::Container stack;
};

// Silence out; the parameters are what matters.
class UiFixtureCore : public DSP::DSPCore
{
public:
    UiFixtureCore();
    DSP::WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    void process(unsigned long n, unsigned long outputBus) override;
};

// The maker's processor over the fixture, its presets in a folder of the system's temporary folder.
class UiFixtureProcessor : public DSP::PluginProcessor
{
public:
    explicit UiFixtureProcessor(std::unique_ptr<UI::Design> design = std::make_unique<UiFixtureDesign>());
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool useOpenGLRendering() override { return false; }
};
} // namespace Korvel::Test
