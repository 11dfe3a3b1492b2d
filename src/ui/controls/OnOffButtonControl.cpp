/*
 * Draws a power symbol as one path, a short stem and an open ring, sized from the area and the
 * hover amount. The toggle state chooses the opacity, and the click amount then alters that
 * colour.
 */
#include "ui/controls/OnOffButtonControl.h"

#include "ui/controls/ButtonGlyph.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <algorithm>

namespace Korvel::UI
{
namespace
{
// 102 of 255, an opacity of 40 %.
constexpr juce::uint8 kOffAlpha = 0x66;
}

OnOffButtonControl::OnOffButtonControl() : symbolColour(toJuceColour(Colors::text)) {}

// message or render thread, under the message-manager lock
void OnOffButtonControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    const float p = strokeThickness();
    const float size = std::min(w, h) * 0.5f + ButtonGlyph::hoverGrowth(p, skinData.hover);
    const float r = size / 2.0f;

    const auto base = innerButton->getToggleState() ? symbolColour : symbolColour.withAlpha(kOffAlpha);

    juce::Path symbol;
    symbol.startNewSubPath(w / 2.0f, h / 2.0f - r / 3.0f);
    symbol.lineTo(w / 2.0f, h / 2.0f - r);
    // JUCE measures arc angles clockwise from the top: 36 to 324 degrees leaves a 72 degree gap
    // around the stem.
    symbol.addCentredArc(w / 2.0f, h / 2.0f, r, r, 0.0f, 0.2f * juce::MathConstants<float>::pi,
                         1.8f * juce::MathConstants<float>::pi, true);
    ButtonGlyph::stroke(g, symbol, ButtonGlyph::pressed(base, skinData.click), p);
}
} // namespace Korvel::UI
