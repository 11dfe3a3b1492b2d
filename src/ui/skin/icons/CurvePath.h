#pragma once

#include "ui/skin/icons/Icon.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

namespace Korvel::UI
{
// The frame every response-curve glyph shares: a square of 0.3 × the area's smaller side, centred in it,
// traced one pixel at a time from its bottom-left corner to its top-right corner. `lift(t, r, side, half)`
// says how far above the centre the curve is at t (0..1 across) and r = 2t - 1; side and half are the
// square's side and half of it. An unusable area gives an empty path.
template <typename Lift> juce::Path traceCurve(IconData data, Lift&& lift)
{
    const auto area = data.area;
    if (Icon::isUnusable(area)) return {};

    const auto side = 0.3f * std::min(area.getWidth(), area.getHeight());
    const auto half = side / 2.0f;
    const auto centre = area.getCentre();

    juce::Path path;
    path.startNewSubPath(centre.x - half, centre.y + half);
    // Counted, not accumulated: a float offset stepped by 1 would stall on a huge area.
    for (long long step = 0;; ++step)
    {
        const auto offset = -half + static_cast<float>(step);
        if (!(offset <= half)) break;
        const auto t = (half + offset) / side;
        const auto r = 2.0f * t - 1.0f;
        path.lineTo(centre.x + offset, centre.y - static_cast<float>(lift(t, r, side, half)));
    }
    path.lineTo(centre.x + half, centre.y - half);
    return path;
}
} // namespace Korvel::UI
