#pragma once

#include "ui/skin/icons/WaveIcons.h"

namespace Korvel::UI
{
// A rising ramp with a vertical drop.
class SawWaveIcon : public WaveIcons
{
public:
    using WaveIcons::WaveIcons;

protected:
    juce::Path createPath(float left, float right, float low, float high,
                          juce::Rectangle<float> area) const override;
};
} // namespace Korvel::UI
