#pragma once

#include "ui/skin/icons/Icon.h"

namespace Korvel::UI
{
// An exponential saturation curve with k = 14 amount + 0.5: bent even at amount 0.
class ExpCurveIcon : public Icon
{
public:
    juce::Path getStrokePath(IconData data) const override;
};
} // namespace Korvel::UI
