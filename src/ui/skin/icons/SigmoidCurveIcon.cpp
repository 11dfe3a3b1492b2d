/*
 * Bends a line into a curve by the clamped amount and has traceCurve trace it.
 */
#include "ui/skin/icons/SigmoidCurveIcon.h"

#include "ui/skin/icons/CurvePath.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
juce::Path SigmoidCurveIcon::getStrokePath(IconData data) const
{
    const double a = std::clamp(data.amount, -amountLimit, amountLimit);
    // Keeps 0, 1 and -1 fixed for every amount; a = 0.5 lifts x = 0.5 to 0.75.
    const auto shape = [a](double x) { return x * (1.0 + a) / (1.0 - a + 2.0 * a * std::abs(x)); };
    if (bipolar)
        return traceCurve(data, [&](float, float r, float side, float) { return 0.5 * shape(r) * side; });
    return traceCurve(data, [&](float t, float, float side, float) { return shape(t) * side - side / 2.0; });
}
} // namespace Korvel::UI
