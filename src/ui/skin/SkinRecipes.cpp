/*
 * Turns a size reference and an element's click, activity and hover amounts into the alphas,
 * gradients and shadows of the skin. Lengths are asked of the size reference at each call, so
 * nothing is cached here. The larger drawings are layered from the smaller ones: the inner shadow
 * and the section plate both cast theirs through drawShadowPair, and the raised face and the plate
 * both tint through fillVerticalGradient. Fills and clips set on the Graphics are not restored, so
 * the order of calls matters.
 */
#include "ui/skin/SkinRecipes.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/icons/Icon.h"
#include "ui/skin/SizeReference.h"
#include "ui/skin/ContainerSkinData.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
namespace
{
// Clamped before the cast because converting an out-of-range float to a byte is undefined; the
// fraction is dropped, so 133.9 gives 133.
juce::uint8 truncatedChannel(float value)
{
    return static_cast<juce::uint8>(std::clamp(value, 0.0f, 255.0f));
}

// Alpha byte of an 8-bit base scaled by k: rounded, and never past opaque.
juce::uint8 scaledAlpha(float base, float k)
{
    return static_cast<juce::uint8>(std::clamp(juce::roundToInt(base * k), 0, 255));
}
} // namespace

// Keeps a reference, not a copy: the size reference must outlive this object.
SkinRecipes::SkinRecipes(const SizeReference& sizeReference) : sizes(sizeReference)
{
    // The message thread, or the render thread while it paints the tree: either way under the lock.
    jassert(juce::MessageManager::existsAndIsLockedByCurrentThread());
}

float SkinRecipes::scaled(float base) const
{
    return sizes.scaled(base);
}

float SkinRecipes::atLeastOne(float base) const
{
    return sizes.scaledAtLeastOne(base);
}

float SkinRecipes::cornerRadius() const
{
    return scaled(sizes.cornerSize);
}

float SkinRecipes::hoverGrowth(float hover) const
{
    return faceInset() * hover;
}

float SkinRecipes::faceInset() const
{
    // A border scaled to 6 pixels gives 0.5 × 3 = 1.5; the inner maximum keeps the result from
    // falling below half a pixel.
    return static_cast<float>(0.5 * std::max(1.0, 0.5 * static_cast<double>(atLeastOne(sizes.border))));
}

float SkinRecipes::activeAlpha(float activity)
{
    return 0.4f + 0.6f * activity;
}

juce::Colour SkinRecipes::times(juce::Colour colour, float k)
{
    return juce::Colour(truncatedChannel(colour.getRed() * k), truncatedChannel(colour.getGreen() * k),
                        truncatedChannel(colour.getBlue() * k), colour.getAlpha());
}

juce::Colour SkinRecipes::brighter(juce::Colour colour, float amount)
{
    // Amount 1 halves the distance to 255, so a channel of 55 becomes 155. The amount must stay
    // above -1, where the divisor reaches zero.
    const float k = 1.0f / (1.0f + amount);
    const auto channel = [k](juce::uint8 c) { return truncatedChannel(255.0f - (255.0f - c) * k); };
    return juce::Colour(channel(colour.getRed()), channel(colour.getGreen()), channel(colour.getBlue()),
                        colour.getAlpha());
}

juce::Path SkinRecipes::roundedRectangle(juce::Rectangle<float> area, float corner)
{
    juce::Path path;
    path.addRoundedRectangle(area, corner);
    return path;
}

void SkinRecipes::fillVerticalGradient(juce::Graphics& g, const juce::Path& shape, float top, juce::Colour topColour,
                                       float bottom, juce::Colour bottomColour)
{
    g.setGradientFill(juce::ColourGradient::vertical(topColour, top, bottomColour, bottom));
    g.fillPath(shape);
}

void SkinRecipes::drawShadowPair(juce::Graphics& g, const juce::Path& path, float click, float activity) const
{
    const float d = atLeastOne(sizes.margin);
    // A full press leaves 0.4 of each shadow's alpha: at activity 1 the dark one goes from 0.7 to
    // 0.28.
    const float pressed = 1.0f - 0.6f * click;

    // With d = 10 the dark shadow has radius 6 and offset (4, 6), the light one radius 4 and
    // offset (-2, -3). Small sizes can truncate an offset to 0, but the radius stays at least 1.
    const juce::DropShadow dark(juce::Colours::black.withAlpha(pressed * (0.3f + 0.4f * activity)),
                                static_cast<int>(std::max(1.0f, 0.6f * d)),
                                {static_cast<int>(0.4f * d), static_cast<int>(0.6f * d)});
    dark.drawForPath(g, path);

    const juce::DropShadow light(juce::Colours::white.withAlpha(pressed * (0.1f + 0.1f * activity)),
                                 static_cast<int>(std::max(1.0f, 0.4f * d)),
                                 {static_cast<int>(-0.2f * d), static_cast<int>(-0.3f * d)});
    light.drawForPath(g, path);
}

void SkinRecipes::fillRaisedFace(juce::Graphics& g, juce::Rectangle<float> face, float corner, juce::Colour colour,
                                 float click, float activity) const
{
    const float alpha = activeAlpha(activity);
    // withAlpha replaces the colour's own alpha, so activity alone decides how opaque the face is.
    const auto flat = times(colour, 2.0f / 3.0f).withAlpha(alpha);
    fillVerticalGradient(g, roundedRectangle(face, corner), face.getY(),
                         times(colour, 1.0f / (1.0f + 0.2f * click)).withAlpha(alpha), face.getBottom(), flat);
    g.setColour(flat);
    g.fillPath(roundedRectangle(face.reduced(faceInset()), corner));
}

void SkinRecipes::drawInnerShadow(juce::Graphics& g, const juce::Path& outline, float click, float activity) const
{
    // Clipping comes first: the frame's shadows also spread outside the outline, and only the clip
    // hides them.
    g.reduceClipRegion(outline);
    // The outline with a frame around it, even-odd: its shadows are the ones that fall inside the outline.
    juce::Path frame(outline);
    frame.addRectangle(outline.getBounds().expanded(10.0f));
    frame.setUsingNonZeroWinding(false);
    drawShadowPair(g, frame, click, activity);
}

void SkinRecipes::drawSectionBackground(juce::Graphics& g, const ContainerSkinData& data) const
{
    const auto inner = data.bounds.reduced(atLeastOne(sizes.border));
    const bool hasPath = !data.path.isEmpty();
    if (hasPath)
        drawShadowPair(g, data.path, data.click, data.activity);

    const auto shape = hasPath ? data.path : roundedRectangle(inner, cornerRadius());
    g.setColour(toJuceColour(Colors::background));
    g.fillPath(shape);

    // The tint's end sits at the inner height, not at the inner bottom: that is the look.
    const float k = 0.9f + 0.1f * data.activity;
    // The byte returned by scaledAlpha picks the 0 to 255 overload of withAlpha. From activity 0
    // to 1 the top alpha runs from 115 to 128 and the lower one from 46 to 51.
    fillVerticalGradient(g, shape, inner.getY(), data.colour.withAlpha(scaledAlpha(128.0f, k)), inner.getHeight(),
                         data.colour.withAlpha(scaledAlpha(51.0f, k)));
}

void SkinRecipes::drawIcon(juce::Graphics& g, const Icon& icon, juce::Rectangle<float> strokeArea,
                           juce::Rectangle<float> fillArea, float amount, const juce::PathStrokeType& stroke)
{
    g.strokePath(icon.getStrokePath({strokeArea, amount}), stroke);
    // Icons that keep the base class's empty fill path draw nothing here.
    g.fillPath(icon.getFillPath({fillArea, amount}));
}
} // namespace Korvel::UI
