#include "ui/skin/icons/PowCurveIcon.h"

#include "ui/skin/icons/CurvePath.h"

#include <cmath>

namespace Korvel::UI
{
juce::Path PowCurveIcon::getStrokePath(IconData data) const
{
    const double exponent = 1.0 - 0.95 * static_cast<double>(data.amount);
    return traceCurve(data,
                      [exponent](float, float r, float, float half)
                      {
                          // The centre stays on the centre whatever the exponent (0 to a negative power is
                          // not a number).
                          if (r == 0.0f) return 0.0;
                          return std::copysign(std::pow(std::abs(static_cast<double>(r)), exponent),
                                               static_cast<double>(r)) *
                                 half;
                      });
}
} // namespace Korvel::UI
