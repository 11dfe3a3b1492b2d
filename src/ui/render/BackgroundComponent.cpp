/*
 * Paints the skin's background into the root's cached image.
 */
#include "ui/render/BackgroundComponent.h"

#include "ui/skin/Skin.h"

namespace Korvel::UI
{
void BackgroundComponent::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    // Without a skin, an opaque image keeps its black fill.
    if (skin != nullptr)
        skin->drawBackground(g, area);
}
} // namespace Korvel::UI
