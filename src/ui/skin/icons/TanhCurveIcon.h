#pragma once

#include "ui/skin/icons/Icon.h"

namespace Korvel::UI
{
// A soft-clipping curve, tanh(r k) / tanh(k) with k = 10 amount + 0.5: bent even at amount 0.
class TanhCurveIcon : public Icon
{
public:
    juce::Path getStrokePath(IconData data) const override;
};
} // namespace Korvel::UI
