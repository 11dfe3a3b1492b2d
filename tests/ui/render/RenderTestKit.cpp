/*
 * Lets tests check painting without a window: components paint into memory images at a chosen
 * scale, a renderer records its cache draws, and images are compared pixel by pixel.
 */
#include "RenderTestKit.h"

#include "ui/skin/Skin.h"

#include <cmath>

namespace Korvel::Test
{
bool isVisibleUpToRoot(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

void CountingRenderer::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    ++cacheDraws;
    lastCacheArea = area;
    // Without a skin or size reference the previous reading stays, 0 at first.
    if (skin != nullptr && skin->getSizeReference() != nullptr)
        pixelScaleWhileDrawing = skin->getSizeReference()->pixelScale;
    if (look)
        look(g, area);
}

juce::Image paintAtScale(juce::Component& component, float scale)
{
    // Rounds up to keep a partly covered last column: 101 wide at 1.5 gives 151.5, so 152.
    const int width = static_cast<int>(std::ceil(static_cast<float>(component.getWidth()) * scale));
    const int height = static_cast<int>(std::ceil(static_cast<float>(component.getHeight()) * scale));
    // An empty component still gets a 1 by 1 transparent image.
    juce::Image image(juce::Image::ARGB, std::max(1, width), std::max(1, height), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, false);
    return image;
}

bool isRegionOf(const juce::Image& part, const juce::Image& whole, int dx, int dy)
{
    // Outside `whole` JUCE reads transparent black, so only that matches there; an empty `part`
    // matches anywhere.
    for (int y = 0; y < part.getHeight(); ++y)
        for (int x = 0; x < part.getWidth(); ++x)
            if (part.getPixelAt(x, y) != whole.getPixelAt(x + dx, y + dy))
                return false;
    return true;
}
} // namespace Korvel::Test
