#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Korvel::UI
{
class Icon;
class SizeReference;
struct ContainerSkinData;

// The few pieces the default skin's look is built from, sized for one drawing from the size reference:
// the dimmed alpha of inactive elements, the growth on hover, the paired drop shadows, the raised face,
// the pressed look (shadows inside an outline) and the plate behind every section. Each drawing
// operation makes one on the stack; it holds no state beyond the sizes.
class SkinRecipes
{
public:
    explicit SkinRecipes(const SizeReference& sizes);

    // base × current / reference × pixel scale, in that order.
    float scaled(float base) const;
    // The scaled size where at least one pixel is needed.
    float atLeastOne(float base) const;
    float cornerRadius() const;
    // How far a hovered element grows on every side: half a thin line at full hover.
    float hoverGrowth(float hover) const;
    // The same half line without hover: the rim left around a raised face's flat top.
    float faceInset() const;

    // 0.4 at activity 0 up to 1 at activity 1, as a fraction for juce::Colour::withAlpha.
    static float activeAlpha(float activity);
    // Red, green and blue multiplied by k and truncated; alpha kept.
    static juce::Colour times(juce::Colour colour, float k);
    // Each channel moved towards 255: 255 - (255 - c) / (1 + amount), truncated; alpha kept.
    static juce::Colour brighter(juce::Colour colour, float amount);
    static juce::Path roundedRectangle(juce::Rectangle<float> area, float corner);
    // Fills the path with a vertical gradient from (x, top) to (x, bottom).
    static void fillVerticalGradient(juce::Graphics& g, const juce::Path& shape, float top, juce::Colour topColour,
                                     float bottom, juce::Colour bottomColour);

    // A dark shadow below and right of the path, a faint light one above and left; both fade as the
    // element is pressed and darken as it becomes active.
    void drawShadowPair(juce::Graphics& g, const juce::Path& path, float click, float activity) const;
    // A vertical gradient from the colour (darkened while pressed) to two thirds of it, then a flat top in
    // two thirds of the colour, inset by the face inset.
    void fillRaisedFace(juce::Graphics& g, juce::Rectangle<float> face, float corner, juce::Colour colour,
                        float click, float activity) const;
    // Clips to the outline and casts the shadow pair of a frame around it, so the shadows fall inside.
    // The clip stays: callers that draw on outside it save the state first.
    void drawInnerShadow(juce::Graphics& g, const juce::Path& outline, float click, float activity) const;
    // The dark plate of a section with its colour's tint, the shadows only when the section has a path.
    void drawSectionBackground(juce::Graphics& g, const ContainerSkinData& data) const;
    // Strokes the icon's stroke path for one area and fills its fill path for another, in the current colour.
    static void drawIcon(juce::Graphics& g, const Icon& icon, juce::Rectangle<float> strokeArea,
                         juce::Rectangle<float> fillArea, float amount, const juce::PathStrokeType& stroke);

private:
    const SizeReference& sizes;
};
} // namespace Korvel::UI
