#include "ui/skin/icons/TanhCurveIcon.h"

#include "ui/skin/icons/CurvePath.h"

#include <cmath>

namespace Korvel::UI
{
juce::Path TanhCurveIcon::getStrokePath(IconData data) const
{
    const double k = 10.0 * static_cast<double>(data.amount) + 0.5;
    return traceCurve(data,
                      [k](float, float r, float, float half)
                      {
                          // At k = 0 (amount -0.05) the ratio is 0 / 0; its limit is the straight line.
                          const auto shaped =
                              k == 0.0 ? static_cast<double>(r) : std::tanh(r * k) / std::tanh(k);
                          return shaped * half;
                      });
}
} // namespace Korvel::UI
