#pragma once

#include "ui/skin/icons/Icon.h"

namespace Korvel::UI
{
// A response curve |r|^(1 - 0.95 amount) mirrored through the centre: straight at amount 0.
class PowCurveIcon : public Icon
{
public:
    juce::Path getStrokePath(IconData data) const override;
};
} // namespace Korvel::UI
