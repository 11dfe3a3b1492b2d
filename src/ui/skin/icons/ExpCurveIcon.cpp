#include "ui/skin/icons/ExpCurveIcon.h"

#include "ui/skin/icons/CurvePath.h"

#include <cmath>

namespace Korvel::UI
{
juce::Path ExpCurveIcon::getStrokePath(IconData data) const
{
    const double k = 14.0 * static_cast<double>(data.amount) + 0.5;
    return traceCurve(data,
                      [k](float, float r, float, float half)
                      {
                          // At k = 0 (amount -1/28) the ratio is 0 / 0; its limit is the straight line. expm1
                          // keeps small k accurate where 1 - exp(-k) would cancel to 0.
                          if (k == 0.0) return static_cast<double>(r) * half;
                          const auto shaped = r < 0.0f ? std::expm1(k * r) : -std::expm1(-k * r);
                          return shaped / -std::expm1(-k) * half;
                      });
}
} // namespace Korvel::UI
