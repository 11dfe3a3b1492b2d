/*
 * Hands the data unchanged to the member curve picked by the type, which applies the amount and
 * rejects unusable areas itself.
 */
#include "ui/skin/icons/DistorsionCurveIcon.h"

namespace Korvel::UI
{
juce::Path DistorsionCurveIcon::getStrokePath(IconData data) const
{
    switch (curveType)
    {
    case tanhType:
        return tanhCurve.getStrokePath(data);
    case expType:
        return expCurve.getStrokePath(data);
    default:
        return powCurve.getStrokePath(data);
    }
}
} // namespace Korvel::UI
