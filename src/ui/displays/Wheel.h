#pragma once

#include "ui/displays/WheelSlider.h"
#include "ui/render/CachedRenderer.h"
#include "ui/skin/WheelSkinData.h"

namespace Korvel::UI
{
// A pitch or modulation wheel: its value (0 bottom .. 1 top) lives in an invisible slider that covers it.
// Message thread; the slider's notifications arrive asynchronously on it.
class Wheel : public CachedRenderer, public juce::Slider::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void wheelValueChanged(Wheel* wheel, float value) = 0;
    };

    explicit Wheel(Listener* listener);
    ~Wheel() override;

    // Display only (incoming MIDI): moves and redraws the wheel without reporting it, so the processor's own
    // bend is never sent back to it.
    void showValue(float value);

    WheelSlider& getSlider() { return slider; }

    void sliderValueChanged(juce::Slider* changed) override;
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}

    void resized() override;

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;

    WheelSlider slider;
    WheelSkinData skinData;
    Listener* listener = nullptr;
};
} // namespace Korvel::UI
