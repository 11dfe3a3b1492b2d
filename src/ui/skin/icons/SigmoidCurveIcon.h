#pragma once

#include "ui/skin/icons/Icon.h"

namespace Korvel::UI
{
// A modulation curve: an S shape whose bend follows the amount (straight at 0). Unipolar it runs from the
// bottom-left corner to the top-right one; bipolar it bends about the centre both ways.
class SigmoidCurveIcon : public Icon
{
public:
    explicit SigmoidCurveIcon(bool bipolar) : bipolar(bipolar) {}

    juce::Path getStrokePath(IconData data) const override;

    bool isBipolar() const { return bipolar; }

    // The curve is 0 / 0 at an amount of ±1; the glyph stops just short of it.
    static constexpr float amountLimit = 0.999f;

private:
    const bool bipolar;
};
} // namespace Korvel::UI
