/*
 * Stands in for the two things a display test lacks, a filter and a mouse, and turns a component
 * into pixels. The fake filter answers from plain fields that a test sets and logs what it was
 * asked; the event builders and the snapshot work without a window.
 */
#include "DisplayTestKit.h"

#include <algorithm>

namespace Korvel::Test
{
bool FakeFilter::magnitudesForFrequencies(const float*, float* magnitudes, unsigned long count,
                                          unsigned long channel, bool force)
{
    // Logged before the early return, so a query that is declined still counts.
    queries.push_back({channel, count, force});
    if (!force && !changed) return false;
    // Channels past the list share its last entry, which is why the list must not be empty: size()
    // - 1 would wrap round.
    const float value = magnitude[std::min<std::size_t>(channel, magnitude.size() - 1)];
    std::fill(magnitudes, magnitudes + count, value);
    return true;
}

DSP::BiquadFilterType FakeFilter::getType(unsigned long band) const
{
    return band < types.size() ? types[band] : DSP::AllPass;
}

namespace
{
juce::MouseEvent event(juce::Component& component, juce::Point<float> down, juce::Point<float> at,
                       juce::ModifierKeys mods, bool dragged)
{
    // One timestamp serves as both event and press time, and the component is both target and
    // originator, so positions are in its own coordinates.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), at, mods, juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
        now, down, now, 1, dragged);
}
} // namespace

juce::MouseEvent pressAt(juce::Component& component, juce::Point<float> at, juce::ModifierKeys mods)
{
    return event(component, at, at, mods, false);
}

juce::MouseEvent dragTo(juce::Component& component, juce::Point<float> from, juce::Point<float> to,
                        juce::ModifierKeys mods)
{
    return event(component, from, to, mods, true);
}

juce::Image snapshot(juce::Component& component)
{
    // An image needs at least one pixel each way, even for a component without a size. It starts
    // cleared, so unpainted pixels stay transparent.
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()),
                      std::max(1, component.getHeight()), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}
} // namespace Korvel::Test
