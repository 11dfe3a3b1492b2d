/*
 * Owns the two wheels, listens to both and converts their 0 to 1 positions to integers for its own
 * listener. The wheels are told apart by pointer, so they must exist before a notification can be
 * routed.
 */
#include "ui/displays/WheelsContainer.h"

#include "ui/displays/ModWheel.h"
#include "ui/displays/PitchWheel.h"
#include "ui/layout/Colors.h"
#include "ui/skin/ContainerSkinData.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <cmath>

namespace Korvel::UI
{
WheelsContainer::WheelsContainer(Listener* wheelsListener) : listener(wheelsListener)
{
    pitchWheel = std::make_unique<PitchWheel>(this);
    modWheel = std::make_unique<ModWheel>(this);
    for (Wheel* wheel : {pitchWheel.get(), modWheel.get()})
    {
        addSkinUser(wheel);
        addCachedRenderer(wheel);
        addAndMakeVisible(wheel);
    }
}

void WheelsContainer::wheelValueChanged(Wheel* wheel, float value)
{
    // The ends map to 0 and to 16383 or 127. A modulation position of 0.5 gives 63.5, which is
    // sent as 64.
    if (listener == nullptr) return;
    // Halves go to the even neighbour (the default rounding mode), so the centre 0.5 gives 8192.
    if (wheel == pitchWheel.get())
        listener->pitchWheelUI(static_cast<int>(std::nearbyint(value * 16383.0f)));
    else if (wheel == modWheel.get())
        listener->modWheelUI(static_cast<int>(std::nearbyint(value * 127.0f)));
}

void WheelsContainer::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At a width of 200 each wheel is 40 wide: pitch covers 40 to 80 and modulation 120 to 160,
    // leaving gaps of 40.
    const int wheelWidth = static_cast<int>(0.2f * static_cast<float>(w));
    pitchWheel->setBounds(wheelWidth, 0, wheelWidth, h);
    modWheel->setBounds(static_cast<int>(0.6f * static_cast<float>(w)), 0, wheelWidth, h);
}

void WheelsContainer::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    ContainerSkinData record;
    record.bounds = area;
    record.colour = toJuceColour(Colors::background);
    skin->drawSection(g, record);
}
} // namespace Korvel::UI
