#pragma once

#include "ui/displays/Wheel.h"
#include "ui/render/CachedRenderer.h"

#include <memory>

namespace Korvel::UI
{
// The pitch and modulation wheels side by side; turns their positions into a 14-bit bend and a 7-bit
// controller value. Message thread.
class WheelsContainer : public CachedRenderer, public Wheel::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pitchWheelUI(int value) = 0;
        virtual void modWheelUI(int value) = 0;
    };

    explicit WheelsContainer(Listener* listener);

    void wheelValueChanged(Wheel* wheel, float value) override;
    void resized() override;

    Listener* listener = nullptr;
    std::unique_ptr<Wheel> pitchWheel;
    std::unique_ptr<Wheel> modWheel;

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
};
} // namespace Korvel::UI
