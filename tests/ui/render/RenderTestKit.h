#pragma once

#include "ui/render/CachedRenderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Korvel::Test
{
// Visible up to the root: what `isShowing()` would say with a window, for components that have none.
bool isVisibleUpToRoot(const juce::Component& component);

// A cached renderer that counts its hooks, remembers the areas they were given and draws what a test asks.
class CountingRenderer : public UI::CachedRenderer
{
public:
    // Visible from the start, as a root with a window would be.
    explicit CountingRenderer(bool opaque = true)
    {
        setOpaque(opaque);
        setVisible(true);
    }

    bool isDisplayed() const override { return isVisibleUpToRoot(*this); }
    bool useCache() const override { return cached; }

    int cacheDraws = 0;
    int overlayDraws = 0;
    int clippings = 0;
    juce::Rectangle<float> lastCacheArea;
    juce::Rectangle<float> lastClipArea;
    // The size reference's pixel scale while the cache was drawn (when a skin is set).
    float pixelScaleWhileDrawing = 0.0f;
    bool cached = true;
    // Drawn into the cache; nothing when empty.
    std::function<void(juce::Graphics&, juce::Rectangle<float>)> look;

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void processClipping(juce::Graphics&, juce::Rectangle<float> area) override
    {
        ++clippings;
        lastClipArea = area;
    }
    void draw(juce::Graphics&) override { ++overlayDraws; }
};

// Paints a component as a window at an exact physical scale would: into an image of the scaled size, through
// a graphics whose transform is exactly that scale (a snapshot rounds the size, and so the scale).
juce::Image paintAtScale(juce::Component& component, float scale);

// Every pixel of `part` equals the pixel of `whole` at (x + dx, y + dy).
bool isRegionOf(const juce::Image& part, const juce::Image& whole, int dx, int dy);
} // namespace Korvel::Test
