#pragma once

#include "ui/skin/Skin.h"

#include <algorithm>

namespace Korvel::UI
{
// The inset in which a control draws its body and tracks the mouse: the size reference's margin at the
// current height and pixel scale, never under one pixel. In image pixels while a cache image is drawn, in
// component units otherwise. Under the message-manager lock.
inline float controlMargin(const Skin& skin)
{
    const auto* reference = skin.getSizeReference();
    if (reference == nullptr) return 1.0f;
    return reference->scaledAtLeastOne(reference->margin);
}

// The margin as whole units, for rectangles in the component's integer coordinates.
inline int controlMarginUnits(const Skin& skin)
{
    return static_cast<int>(controlMargin(skin));
}

// `area` inset by `m` on every side, never of negative size.
inline juce::Rectangle<float> insetByMargin(juce::Rectangle<float> area, float m)
{
    return {area.getX() + m, area.getY() + m, std::max(0.0f, area.getWidth() - 2.0f * m),
            std::max(0.0f, area.getHeight() - 2.0f * m)};
}

// The component's own rectangle of `width` x `height` inset by `k` whole units, as floats.
inline juce::Rectangle<float> insetByMargin(int width, int height, int k)
{
    return juce::Rectangle<int>(k, k, std::max(0, width - 2 * k), std::max(0, height - 2 * k)).toFloat();
}
} // namespace Korvel::UI
