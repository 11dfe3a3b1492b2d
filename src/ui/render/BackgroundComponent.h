#pragma once

#include "ui/render/CachedRenderer.h"

namespace Korvel::UI
{
// The cached renderer at the root of the editor: it draws the skin's background, everything else draws over
// its pixels, and the shared OpenGL context is attached to it.
class BackgroundComponent : public CachedRenderer
{
protected:
    // Under the message-manager lock.
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
};
} // namespace Korvel::UI
