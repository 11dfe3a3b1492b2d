#pragma once

#include "ui/skin/icons/Icon.h"

#include <initializer_list>

namespace Korvel::UI
{
// LFO waveforms, drawn between 15 % and 85 % of the area's width and 25 % and 75 % of its height, one period
// or two.
class WaveIcons : public Icon
{
public:
    explicit WaveIcons(bool twoPeriods = false) : twoPeriods(twoPeriods) {}

    juce::Path getStrokePath(IconData data) const override;

    bool hasTwoPeriods() const { return twoPeriods; }

protected:
    // Coordinates relative to the area's top-left corner; `low` is the lower line on screen (the larger y).
    // Returns the path moved onto the area.
    virtual juce::Path createPath(float left, float right, float low, float high,
                                  juce::Rectangle<float> area) const = 0;

    static juce::Path movedOnto(juce::Path path, juce::Rectangle<float> area);

    // A polyline through the given points.
    static juce::Path polyline(std::initializer_list<juce::Point<float>> points);

    const bool twoPeriods;
};
} // namespace Korvel::UI
