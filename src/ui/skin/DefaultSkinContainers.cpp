// DefaultSkin: the editor's background and the containers of a design (sections, draggable blocks,
// slots and boxes).
#include "ui/skin/DefaultSkin.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/SkinRecipes.h"

#include <algorithm>

namespace Korvel::UI
{
// message or render thread, under the message-manager lock
void DefaultSkin::drawBackground(juce::Graphics& g, juce::Rectangle<float> area)
{
    jassert(juce::MessageManager::existsAndIsLockedByCurrentThread());
    if (area.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const auto background = toJuceColour(Colors::background);
    g.setGradientFill(
        juce::ColourGradient::vertical(SkinRecipes::brighter(background, 0.05f), 0.0f, background, area.getHeight()));
    g.fillAll();
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawSection(juce::Graphics& g, ContainerSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    SkinRecipes(*sizeReference).drawSectionBackground(g, data);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawDraggable(juce::Graphics& g, ContainerSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    recipes.drawSectionBackground(g, data);

    // The title strip, rounded on its top corners only.
    const float titleHeight = getSectionTitleHeight();
    const float m = recipes.atLeastOne(sizeReference->border);
    const float r = recipes.cornerRadius();
    const juce::Rectangle<float> strip(data.bounds.getX() + m, data.bounds.getY() + m,
                                       std::max(0.0f, data.bounds.getWidth() - 2.0f * m), titleHeight);
    juce::Path stripPath;
    stripPath.addRoundedRectangle(strip.getX(), strip.getY(), strip.getWidth(), strip.getHeight(), r, r, true, true,
                                  false, false);
    g.setColour(data.colour.withAlpha(static_cast<juce::uint8>(0x33)));
    g.fillPath(stripPath);

    // The grip: two columns of three dots in the square at the strip's right end.
    const auto grip = juce::Rectangle<float>(strip.getRight() - titleHeight, strip.getY(), titleHeight, titleHeight)
                          .reduced(titleHeight / 2.4f, titleHeight / 3.0f);
    const float dot = 1.5f * m;
    g.setColour(textColour);
    for (const float x : {grip.getX() + dot, grip.getRight() + dot})
        for (const float y : {grip.getY() - dot / 2.0f, grip.getCentreY() - dot / 2.0f, grip.getBottom() - dot / 2.0f})
            g.fillEllipse(x, y, dot, dot);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawSlot(juce::Graphics& g, SlotSkinData& slot)
{
    if (slot.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    const float r = recipes.cornerRadius();
    const auto inner = slot.bounds.reduced(recipes.atLeastOne(sizeReference->border));
    g.setColour(toJuceColour(Colors::darkGrey));
    g.fillRoundedRectangle(inner, r);

    // Transparent black is "no colour": an empty slot of a chain without one.
    if (slot.colour != juce::Colour())
    {
        juce::Path strip;
        strip.addRoundedRectangle(inner.getX(), inner.getBottom() - 1.5f * r, inner.getWidth(), 1.5f * r, r, r, false,
                                  false, true, true);
        g.setColour(slot.colour.withAlpha(static_cast<juce::uint8>(0x33)));
        g.fillPath(strip);
    }

    const float length = 0.6f * getControlTitleHeight() + recipes.hoverGrowth(slot.hover);
    const float width = length / 4.0f;
    const auto centre = inner.getCentre();
    g.setColour(textColour);
    g.fillRoundedRectangle(centre.x - length / 2.0f, centre.y - width / 2.0f, length, width, width / 4.0f);
    g.fillRoundedRectangle(centre.x - width / 2.0f, centre.y - length / 2.0f, width, length, width / 4.0f);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawBox(juce::Graphics& g, ContainerSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    // Boxes draw in their own coordinates: the outline starts at (d, d), whatever the bounds' origin.
    const float d = recipes.atLeastOne(sizeReference->margin);
    const auto outline = data.path.isEmpty()
                             ? SkinRecipes::roundedRectangle({d, d, std::max(0.0f, data.bounds.getWidth() - 2.0f * d),
                                                              std::max(0.0f, data.bounds.getHeight() - 2.0f * d)},
                                                             recipes.cornerRadius())
                             : data.path;
    g.setColour(data.colour.withAlpha(0.4f + 0.1f * data.activity));
    g.strokePath(outline, juce::PathStrokeType(std::max(1.0f, 0.5f * recipes.atLeastOne(sizeReference->border)),
                                               juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace Korvel::UI
