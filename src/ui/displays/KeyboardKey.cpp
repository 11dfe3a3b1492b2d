#include "ui/displays/KeyboardKey.h"

#include "ui/skin/Skin.h"

namespace Korvel::UI
{
KeyboardKey::KeyboardKey(int noteNumber, Listener* keyListener) : listener(keyListener), note(noteNumber)
{
    // The keyboard finds the key under the mouse itself, black keys first.
    setInterceptsMouseClicks(false, false);
}

void KeyboardKey::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr) return;
    skinData.bounds = area;
    skinData.isBlack = isBlack;
    skinData.hover = hover ? 1.0f : 0.0f;
    skinData.click = pressed ? 1.0f : 0.0f;
    skin->drawKeyboardKey(g, skinData);
}
} // namespace Korvel::UI
