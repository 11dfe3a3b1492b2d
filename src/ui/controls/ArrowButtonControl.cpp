/*
 * Draws a chevron, turned by a fixed angle, as the button's cached look; hover lengthens it, a
 * click darkens it and activity sets its opacity.
 */
#include "ui/controls/ArrowButtonControl.h"

#include "ui/controls/ButtonGlyph.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
ArrowButtonControl::ArrowButtonControl(float a) : angle(a)
{
    // The base constructor turned toggling on.
    innerButton->setClickingTogglesState(false);
}

// message or render thread, under the message-manager lock
void ArrowButtonControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    const float p = strokeThickness();
    const float length = std::min(w, h) * 0.5f + ButtonGlyph::hoverGrowth(p, skinData.hover);
    const float x0 = (w - length) / 2.0f;
    const float y0 = (h - length) / 2.0f;

    // An inactive arrow stays visible: activity 0 gives alpha 0.4, which is 102 of 255.
    const float alpha = 0.4f + 0.6f * activity;
    const auto alphaByte = static_cast<juce::uint8>(std::clamp(std::round(255.0f * alpha), 0.0f, 255.0f));
    const auto base = toJuceColour(Colors::text).withAlpha(alphaByte);

    juce::Path chevron;
    chevron.startNewSubPath(x0, y0);
    chevron.lineTo(x0 + length / 2.0f, y0 + length / 2.0f);
    chevron.lineTo(x0, y0 + length);
    // The chevron is half as wide as it is high, so a shift of length / 4 centres it before it
    // turns about the middle.
    chevron.applyTransform(juce::AffineTransform::translation(length / 4.0f, 0.0f)
                               .rotated(angle * juce::MathConstants<float>::twoPi, w / 2.0f, h / 2.0f));
    ButtonGlyph::stroke(g, chevron, ButtonGlyph::pressed(base, skinData.click), p);
}
} // namespace Korvel::UI
