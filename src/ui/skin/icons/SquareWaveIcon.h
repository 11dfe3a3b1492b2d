#pragma once

#include "ui/skin/icons/WaveIcons.h"

namespace Korvel::UI
{
// A square starting at the middle line, high first.
class SquareWaveIcon : public WaveIcons
{
public:
    using WaveIcons::WaveIcons;

protected:
    juce::Path createPath(float left, float right, float low, float high,
                          juce::Rectangle<float> area) const override;
};
} // namespace Korvel::UI
