/*
 * Turns an icon's area into the margins that createPath draws between, and gives the waveforms
 * their shared helpers for building a polyline and placing it.
 */
#include "ui/skin/icons/WaveIcons.h"

namespace Korvel::UI
{
juce::Path WaveIcons::getStrokePath(IconData data) const
{
    const auto area = data.area;
    if (isUnusable(area)) return {};
    const auto width = area.getWidth();
    const auto height = area.getHeight();
    // An area of 100 by 40 gives x from 15 to 85, low at 30 and high at 10, since y grows
    // downwards.
    return createPath(0.15f * width, 0.85f * width, 0.75f * height, 0.25f * height, area);
}

juce::Path WaveIcons::movedOnto(juce::Path path, juce::Rectangle<float> area)
{
    path.applyTransform(juce::AffineTransform::translation(area.getX(), area.getY()));
    return path;
}

juce::Path WaveIcons::polyline(std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;
    for (const auto point : points)
    {
        // Without this start, JUCE would begin the line at (0, 0).
        if (first)
            path.startNewSubPath(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}
} // namespace Korvel::UI
