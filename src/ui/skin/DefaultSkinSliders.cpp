// DefaultSkin: knobs, bar sliders, their overlays of visualised values, and the round draggable point
// of filter handles and knob pointers.
#include "ui/skin/DefaultSkin.h"

#include "ui/skin/SkinRecipes.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
namespace
{
juce::Rectangle<int> truncated(juce::Rectangle<float> area)
{
    return {static_cast<int>(area.getX()), static_cast<int>(area.getY()), static_cast<int>(area.getWidth()),
            static_cast<int>(area.getHeight())};
}

// A value's pixel position along a linear slider, in the slider's own coordinates (reversed for
// vertical sliders). Other styles have no such position.
float valuePosition(juce::Slider& slider, double value)
{
    if (!slider.isHorizontal() && !slider.isVertical())
        return 0.0f;
    return slider.getPositionOfValue(value);
}

// Maps a position along the slider onto the record's extent; a slider not laid out yet maps to 0.
float toRecord(float position, float recordExtent, int sliderExtent)
{
    return sliderExtent > 0 ? position * recordExtent / static_cast<float>(sliderExtent) : 0.0f;
}

struct Ring
{
    juce::Point<float> centre;
    float halfSize;
    float radius;
};

Ring ringOf(const SkinRecipes& recipes, const SizeReference& sizes, juce::Rectangle<float> bounds)
{
    const float halfSize = std::min(bounds.getWidth(), bounds.getHeight()) / 2.0f;
    return {bounds.getCentre(), halfSize, halfSize - recipes.atLeastOne(sizes.margin)};
}

juce::PathStrokeType roundStroke(float thickness)
{
    return {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
}
} // namespace

// message or render thread, under the message-manager lock
void DefaultSkin::drawPoint(juce::Graphics& g, const ContainerSkinData& data)
{
    const SkinRecipes recipes(*sizeReference);
    float diameter = recipes.atLeastOne(sizeReference->thickness);
    if (1.1f * data.bounds.getWidth() < diameter)
        diameter *= 0.6f;
    diameter += 2.0f * recipes.hoverGrowth(data.hover);

    const auto circle = juce::Rectangle<float>(diameter, diameter).withCentre(data.bounds.getCentre());
    juce::Path circlePath;
    circlePath.addEllipse(circle);
    recipes.drawShadowPair(g, circlePath, data.click, data.activity);

    const float alpha = SkinRecipes::activeAlpha(data.activity);
    const auto flat = SkinRecipes::times(data.colour, 2.0f / 3.0f).withAlpha(alpha);
    SkinRecipes::fillVerticalGradient(
        g, circlePath, circle.getY(),
        SkinRecipes::times(data.colour, 1.0f / (1.0f + 0.2f * data.click)).withAlpha(alpha), circle.getBottom(), flat);
    g.setColour(flat);
    g.fillEllipse(circle.withSizeKeepingCentre(0.9f * diameter, 0.9f * diameter));
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawFilterPoint(juce::Graphics& g, ContainerSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    drawPoint(g, data);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawKnob(juce::Graphics& g, SliderSkinData& data)
{
    if (data.bounds.isEmpty() || data.slider == nullptr)
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    auto& slider = *data.slider;
    const double value = slider.getValue();
    const double proportion = slider.valueToProportionOfLength(value);
    const auto ring = ringOf(recipes, *sizeReference, data.bounds);
    const float alpha = SkinRecipes::activeAlpha(data.activity);
    const float border = recipes.atLeastOne(sizeReference->border);

    g.setColour(textColour.withAlpha(alpha));
    if (data.icon != nullptr)
    {
        SkinRecipes::drawIcon(g, *data.icon, data.bounds, data.bounds, static_cast<float>(value),
                              roundStroke(0.5f * border));
    }
    else
    {
        const auto font = getValueFont();
        const float fontHeight = font.getHeight();
        g.setFont(font);
        g.drawFittedText(slider.getTextFromValue(value),
                         truncated({ring.centre.x - ring.halfSize, ring.centre.y - fontHeight / 2.0f,
                                    2.0f * ring.halfSize, fontHeight}),
                         juce::Justification::centred, 2);
    }

    // The ring's 0.2 pi gap turns to point at the value's angle.
    const auto rotary = slider.getRotaryParameters();
    const float angle = rotary.startAngleRadians +
                        static_cast<float>(proportion) * (rotary.endAngleRadians - rotary.startAngleRadians);
    const auto turn = juce::AffineTransform::rotation(angle - juce::MathConstants<float>::pi, ring.centre.x,
                                                      ring.centre.y);
    juce::Path arc;
    arc.addCentredArc(ring.centre.x, ring.centre.y, ring.radius, ring.radius, 0.0f,
                      -0.9f * juce::MathConstants<float>::pi, 0.9f * juce::MathConstants<float>::pi, true);
    arc.applyTransform(turn);
    g.setColour(SkinRecipes::times(data.colour, 2.0f / 3.0f).withAlpha(alpha));
    g.strokePath(arc, roundStroke(border));

    // The pointer sits inside the ring, in the gap; a small knob gets a smaller one.
    const float thickness = recipes.atLeastOne(sizeReference->thickness);
    const float width = 0.4f * ring.radius < thickness ? 0.6f * thickness : thickness;
    ContainerSkinData pointer;
    pointer.bounds = juce::Rectangle<float>(ring.centre.x - width / 2.0f, ring.centre.y + ring.radius - 1.5f * width,
                                            width, width)
                         .transformedBy(turn);
    pointer.colour = data.colour;
    pointer.activity = data.activity;
    pointer.hover = data.hover;
    pointer.click = data.click;
    drawPoint(g, pointer);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawKnobModulation(juce::Graphics& g, SliderSkinData& data)
{
    if (data.activity <= 0.0f || data.slider == nullptr || data.values == nullptr || data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    auto& slider = *data.slider;
    const auto rotary = slider.getRotaryParameters();
    const auto ring = ringOf(recipes, *sizeReference, data.bounds);

    // One short tick per distinct value on the ring (equal channels share one).
    juce::Path ticks;
    bool drewAny = false;
    double lastProportion = 0.0;
    for (size_t i = 0; i < data.numValues; ++i)
    {
        const float value = data.values[i];
        if (!std::isfinite(value))
            continue;
        const double proportion = slider.valueToProportionOfLength(std::clamp(static_cast<double>(value), slider.getMinimum(), slider.getMaximum()));
        if (drewAny && proportion == lastProportion)
            continue;

        const float angle = rotary.startAngleRadians +
                            static_cast<float>(proportion) * (rotary.endAngleRadians - rotary.startAngleRadians);
        ticks.addCentredArc(ring.centre.x, ring.centre.y, ring.radius, ring.radius, 0.0f, angle - 0.04f, angle + 0.04f,
                            true);
        drewAny = true;
        lastProportion = proportion;
    }

    if (ticks.isEmpty())
        return;
    g.setColour(data.colour);
    g.strokePath(ticks, roundStroke(recipes.atLeastOne(sizeReference->border)));
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawVerticalSlider(juce::Graphics& g, SliderSkinData& data)
{
    drawSlider(g, data, false);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawHorizontalSlider(juce::Graphics& g, SliderSkinData& data)
{
    drawSlider(g, data, true);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawVerticalSliderModulation(juce::Graphics& g, SliderSkinData& data)
{
    drawSliderModulation(g, data, false);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawHorizontalSliderModulation(juce::Graphics& g, SliderSkinData& data)
{
    drawSliderModulation(g, data, true);
}

void DefaultSkin::drawSlider(juce::Graphics& g, SliderSkinData& data, bool horizontal)
{
    if (data.bounds.isEmpty() || data.slider == nullptr)
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    auto& slider = *data.slider;
    const auto& bounds = data.bounds;
    const double value = slider.getValue();
    const float position = valuePosition(slider, value);
    const float pv = horizontal ? toRecord(position, bounds.getWidth(), slider.getWidth())
                                : toRecord(position, bounds.getHeight(), slider.getHeight());
    const float m = recipes.atLeastOne(sizeReference->border);
    const float growth = recipes.hoverGrowth(data.hover);
    const float r = recipes.cornerRadius();
    const float alpha = SkinRecipes::activeAlpha(data.activity);

    // The track stays unpressed; its clip holds for the bar, its shadows and the label.
    const auto track = SkinRecipes::roundedRectangle(bounds, r);
    g.setColour(SkinRecipes::times(data.colour, 0.5f).withAlpha(alpha));
    g.fillPath(track);
    recipes.drawInnerShadow(g, track, 0.0f, data.activity);

    // The bar is inset across its length, not along it: from the left edge, or up from the bottom edge.
    const auto bar = horizontal ? juce::Rectangle<float>(bounds.getX(), bounds.getY() + m - growth, std::max(0.0f, pv),
                                                         std::max(0.0f, bounds.getHeight() - 2.0f * m + 2.0f * growth))
                                : juce::Rectangle<float>(bounds.getX() + m - growth, bounds.getY() + pv,
                                                         std::max(0.0f, bounds.getWidth() - 2.0f * m + 2.0f * growth),
                                                         std::max(0.0f, bounds.getHeight() - pv));
    const float barCorner = r - 0.5f * m;
    recipes.drawShadowPair(g, SkinRecipes::roundedRectangle(bar, barCorner), data.click, data.activity);
    recipes.fillRaisedFace(g, bar, barCorner, data.colour, data.click, data.activity);

    // The label rides on the bar's end: inside it, or past it while the bar is too short to hold it.
    const auto font = getValueFont();
    const float fontHeight = font.getHeight();
    juce::Rectangle<float> label;
    if (horizontal)
    {
        const float left = bounds.getX() + (pv < 2.0f * fontHeight ? pv : pv - 2.0f * fontHeight);
        label = {left, bounds.getY(), 2.0f * fontHeight, bounds.getHeight()};
    }
    else
    {
        const float top = bounds.getY() + (pv < fontHeight ? pv : pv - fontHeight);
        label = {bounds.getX(), top, bounds.getWidth(), fontHeight};
    }

    g.setColour(textColour.withAlpha(alpha));
    if (data.icon != nullptr)
    {
            SkinRecipes::drawIcon(g, *data.icon, label, bounds, static_cast<float>(value), roundStroke(0.5f * m));
    }
    else
    {
        g.setFont(font);
        g.drawFittedText(slider.getTextFromValue(value), truncated(label), juce::Justification::centred, 2);
    }
}

void DefaultSkin::drawSliderModulation(juce::Graphics& g, SliderSkinData& data, bool horizontal)
{
    if (data.activity <= 0.0f || data.slider == nullptr || data.values == nullptr || data.numValues == 0 ||
        data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    auto& slider = *data.slider;
    const auto& bounds = data.bounds;
    g.reduceClipRegion(SkinRecipes::roundedRectangle(bounds, recipes.cornerRadius()));
    const float size = recipes.atLeastOne(sizeReference->border);

    // Even channels mark the top (left) edge, odd ones the bottom (right): a single value marks both.
    const size_t count = data.numValues == 1 ? 2 : data.numValues;
    juce::Path marks;
    for (size_t i = 0; i < count; ++i)
    {
        const float value = data.values[i < data.numValues ? i : 0];
        if (!std::isfinite(value))
            continue;
        const float position = valuePosition(slider, value);
        const bool isEven = i % 2 == 0;
        if (horizontal)
        {
            const float x = toRecord(position, bounds.getWidth(), slider.getWidth()) +
                            (bounds.getX() - static_cast<float>(slider.getX()));
            const float y = isEven ? bounds.getY() + size / 2.0f : bounds.getBottom() - size / 2.0f;
            marks.addLineSegment({x - size, y, x + size, y}, 1.0f);
        }
        else
        {
            const float y = toRecord(position, bounds.getHeight(), slider.getHeight()) +
                            (bounds.getY() - static_cast<float>(slider.getY()));
            const float x = isEven ? bounds.getX() + size / 2.0f : bounds.getRight() - size / 2.0f;
            marks.addLineSegment({x, y, x, y + 2.0f * size}, 1.0f);
        }
    }

    g.setColour(data.colour);
    g.strokePath(marks, roundStroke(0.5f * size));
}
} // namespace Korvel::UI
