#pragma once

#include "ui/skin/icons/WaveIcons.h"

namespace Korvel::UI
{
// Sample-and-hold steps at fixed pseudo-random levels.
class RandomWaveIcon : public WaveIcons
{
public:
    using WaveIcons::WaveIcons;

protected:
    juce::Path createPath(float left, float right, float low, float high,
                          juce::Rectangle<float> area) const override;
};
} // namespace Korvel::UI
