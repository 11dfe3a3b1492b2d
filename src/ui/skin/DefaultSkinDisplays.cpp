// DefaultSkin: the value visualiser's plate and bars, and the on-screen keyboard's keys and wheels.
#include "ui/skin/DefaultSkin.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/SkinRecipes.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
namespace
{
// The bottom edge of a white key is this many pixels of the drawing, whatever the size.
constexpr float whiteKeyEdge = 4.0f;
} // namespace

// message or render thread, under the message-manager lock
void DefaultSkin::drawValueVisualizerBackground(juce::Graphics& g, ValueVisualizerSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    const auto plate = SkinRecipes::roundedRectangle(data.bounds, 0.5f * recipes.cornerRadius());
    g.setColour(SkinRecipes::times(data.colour, 0.5f).withAlpha(SkinRecipes::activeAlpha(data.activity)));
    g.fillPath(plate);
    recipes.drawInnerShadow(g, plate, 0.0f, data.activity);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawValueVisualizer(juce::Graphics& g, ValueVisualizerSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    const float r = recipes.cornerRadius();
    const float inset = recipes.faceInset();
    const float gap = 2.0f * inset;
    const auto& bounds = data.bounds;
    g.reduceClipRegion(SkinRecipes::roundedRectangle(bounds.reduced(gap), 0.5f * r));

    // Bars only while the owner is fully active; a range of no width (or not a number) has no bars.
    const float span = data.maximum - data.minimum;
    if (data.values == nullptr || data.numValues == 0 || data.activity != 1.0f || span == 0.0f || !std::isfinite(span))
        return;

    const float width = bounds.getWidth();
    const float height = bounds.getHeight();
    const float originLevel = (data.origin - data.minimum) / span;
    const float base = (1.0f - originLevel) * height;
    const float pitch = width / static_cast<float>(data.numValues);
    const float barWidth = std::max(0.0f, pitch - gap);

    // Each bar grows from the origin line: up for values above it, down for values below.
    juce::Path bars;
    for (size_t i = 0; i < data.numValues; ++i)
    {
        const float level = (data.values[i] - data.minimum) / span;
        if (!std::isfinite(level) || level == originLevel)
            continue;
        const float length = std::abs(level - originLevel) * height;
        if (length == 0.0f)
            continue;
        const float top = level > originLevel ? base - length : base;
        bars.addRoundedRectangle(static_cast<float>(i) * pitch + inset, top + inset, barWidth,
                                 std::max(0.0f, length - gap), 0.125f * r);
    }
    bars.applyTransform(juce::AffineTransform::translation(bounds.getX(), bounds.getY()));
    g.setColour(data.colour);
    g.fillPath(bars);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawKeyboardKey(juce::Graphics& g, KeyboardSkinData key)
{
    if (key.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    const float r = recipes.cornerRadius();
    const float m = recipes.atLeastOne(sizeReference->border);
    // A pressed key's top moves down while its bottom stays.
    const juce::Rectangle<float> face(key.bounds.getX() + 0.25f * m, key.bounds.getY() + m * key.click,
                                      std::max(0.0f, key.bounds.getWidth() - 0.5f * m),
                                      std::max(0.0f, key.bounds.getHeight() - m * key.click));
    const float corner = (key.isBlack ? 0.2f : 0.25f) * r;

    juce::Colour base;
    if (key.isBlack)
    {
        g.setColour(toJuceColour(Colors::black).withAlpha(static_cast<juce::uint8>(0x40)));
        g.fillRoundedRectangle(face.translated(m, 2.5f * m), corner);
        base = SkinRecipes::brighter(toJuceColour(Colors::black), 0.3f * key.hover);
    }
    else
    {
        base = SkinRecipes::times(toJuceColour(Colors::white), 1.0f / (1.0f + 0.3f * key.hover));
    }
    const auto tinted = base.interpolatedWith(toJuceColour(Colors::blue), key.click);
    SkinRecipes::fillVerticalGradient(g, SkinRecipes::roundedRectangle(face, corner), face.getY(),
                                      SkinRecipes::brighter(tinted, 0.05f), face.getBottom(), tinted);

    const float border = recipes.atLeastOne(sizeReference->border);
    if (key.isBlack)
    {
        g.setColour(toJuceColour(Colors::lightGrey));
        g.drawRoundedRectangle(face, corner, 0.6f * border);
    }
    else
    {
        g.setColour(toJuceColour(Colors::darkGrey).withAlpha(static_cast<juce::uint8>(0x99)));
        g.drawRoundedRectangle(face, corner, 0.3f * border);
    }

    // A resting white key: a shine at the top and a dark bottom edge, both gone at the slightest press.
    if (!key.isBlack && key.click == 0.0f)
    {
        const float shine = std::max(0.0f, 0.4f * face.getHeight());
        SkinRecipes::fillVerticalGradient(
            g, SkinRecipes::roundedRectangle(face.withHeight(shine), corner), face.getY(),
            toJuceColour(Colors::white).withAlpha(static_cast<juce::uint8>(0x26)), face.getY() + shine,
            juce::Colours::transparentWhite);

        const float edge = face.getBottom() - whiteKeyEdge;
        g.setGradientFill(juce::ColourGradient::vertical(
            toJuceColour(Colors::darkGrey).withAlpha(static_cast<juce::uint8>(0x33)), edge,
            toJuceColour(Colors::background), edge + whiteKeyEdge));
        g.fillRect(juce::Rectangle<float>(face.getX(), edge, face.getWidth(), whiteKeyEdge));
    }
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawWheels(juce::Graphics& g, WheelSkinData wheel)
{
    if (wheel.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    g.setColour(toJuceColour(Colors::darkGrey));
    g.fillRoundedRectangle(wheel.bounds, recipes.cornerRadius());

    // The thumb: a fifth of the height, at the bottom for 0 and at the top for 1.
    const auto& bounds = wheel.bounds;
    const float thumb = 0.2f * bounds.getHeight();
    g.setColour(toJuceColour(Colors::blue));
    g.fillRoundedRectangle(bounds.getX(), bounds.getY() + (bounds.getHeight() - thumb) * (1.0f - wheel.value),
                           bounds.getWidth(), thumb, 0.2f * thumb);
}
} // namespace Korvel::UI
