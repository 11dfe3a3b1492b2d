/*
 * Places the wheels and the keyboard side by side and passes their notes and values on to one
 * listener. It is the listener of both children, and without an outer listener their events are
 * dropped.
 */
#include "ui/displays/KeyboardContainer.h"

namespace Korvel::UI
{
KeyboardContainer::KeyboardContainer(Listener* containerListener) : listener(containerListener)
{
    wheels = std::make_unique<WheelsContainer>(this);
    addSkinUser(wheels.get());
    addCachedRenderer(wheels.get());
    addAndMakeVisible(*wheels);

    keyboard = std::make_unique<Keyboard>(this);
    addSkinUser(keyboard.get());
    addCachedRenderer(keyboard.get());
    addAndMakeVisible(*keyboard);
}

void KeyboardContainer::noteOnUI(int note)
{
    if (listener != nullptr) listener->noteOnUI(note);
}

void KeyboardContainer::noteOffUI(int note)
{
    if (listener != nullptr) listener->noteOffUI(note);
}

void KeyboardContainer::pitchWheelUI(int value)
{
    // The whole wheel range fits a float exactly, so the conversion loses nothing.
    if (listener != nullptr) listener->pitchWheelUI(static_cast<float>(value));
}

void KeyboardContainer::modWheelUI(int value)
{
    if (listener != nullptr) listener->modWheelUI(static_cast<float>(value));
}

void KeyboardContainer::resized()
{
    const float w = static_cast<float>(getWidth());
    const int h = getHeight();
    // Both widths are cut to whole pixels: 999 gives 49 and 949, leaving one column free at the
    // right.
    const int left = static_cast<int>(0.05f * w);
    wheels->setBounds(0, 0, left, h);
    keyboard->setBounds(left, 0, static_cast<int>(0.95f * w), h);
}

void KeyboardContainer::visibilityChanged()
{
    // Hiding the strip hides the keys without telling the keyboard.
    if (!isVisible()) keyboard->releaseMouseNote();
}
} // namespace Korvel::UI
