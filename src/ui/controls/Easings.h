#pragma once

#include <functional>

namespace Korvel::UI
{
// Maps an animation's linear progress (0..1) to the eased one. 0 and 1 map exactly onto themselves, so
// an animation ends on its target.
using Easing = std::function<float(float)>;

namespace Easings
{
// The CSS-style cubic Bézier from (0, 0) to (1, 1) through the two control points; x1 and x2 in 0..1.
Easing createCubicBezier(float x1, float y1, float x2, float y2);
// (0.42, 0, 0.58, 1).
Easing createEaseInOut();
// (0.65, 0, 0.35, 1): the hover, click and highlight animations.
Easing createEaseInOutCubic();
} // namespace Easings
} // namespace Korvel::UI
