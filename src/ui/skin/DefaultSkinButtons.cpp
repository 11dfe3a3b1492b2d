// DefaultSkin: buttons of every kind, their overlay of visualised values, and the segmented choice
// control (radio buttons and page selectors).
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

// These numbers must match `ButtonSkinData::Kind`, because the record carries its kind as a plain
// int that is compared with them here.
enum ButtonKind
{
    plainOrToggle = 0,
    increment = 1,
    system = 2
};

// Only `column` and `pageSelector` are ever tested for; any other value is laid out as a row. A
// page selector is a row too, but with a full-cell highlight and the title font.
enum RadioKind
{
    row = 0,
    column = 1,
    pageSelector = 2
};
} // namespace

// message or render thread, under the message-manager lock
void DefaultSkin::drawButton(juce::Graphics& g, ButtonSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    const float r = recipes.cornerRadius();
    const float alpha = SkinRecipes::activeAlpha(data.activity);
    const bool isOn = data.button != nullptr && data.button->getToggleState();
    // Increment and system buttons keep the off look; only their text follows the toggle state.
    const bool showsOn = data.kind == plainOrToggle && isOn;

    // Hover enlarges the face, and with it the shadows and the icon area. Text is fitted to the
    // unexpanded bounds, so its box stays put while the face grows.
    const auto face = data.bounds.expanded(recipes.hoverGrowth(data.hover));
    const auto outline = SkinRecipes::roundedRectangle(face, r);
    if (showsOn)
    {
        g.setColour(SkinRecipes::times(data.colour, 0.8f).withAlpha(alpha));
        g.fillPath(outline);
        // This inner state ends with the branch, so nothing the shadow does to the clip or colour
        // carries over to the label.
        juce::Graphics::ScopedSaveState pressed(g);
        recipes.drawInnerShadow(g, outline, data.click, data.activity);
    }
    else
    {
        // The shadows go first so that the face painted next covers whatever part of them falls
        // beneath it.
        recipes.drawShadowPair(g, outline, data.click, data.activity);
        recipes.fillRaisedFace(g, face, r, data.colour, data.click, data.activity);
    }

    g.setColour(textColour.withAlpha(alpha));
    // A non-empty icon list rules out text altogether: if the icon picked for the current state is
    // null, the button shows no label.
    if (data.icons.empty())
    {
        auto font = data.kind == system ? getTitleFont() : getValueFont();
        // Caps the font at the button's height, so a low button gets smaller text.
        font.setHeight(std::min(font.getHeight(), data.bounds.getHeight()));
        g.setFont(font);
        juce::String text = data.button != nullptr ? data.button->getName() : juce::String();
        // With a single entry, front and back are the same text, so both states show it; with
        // three, the middle one is never drawn.
        if (!data.texts.empty())
            text = isOn ? data.texts.back() : data.texts.front();
        g.drawFittedText(text, truncated(data.bounds), juce::Justification::centred, 2);
    }
    else if (const auto& icon = isOn ? data.icons.back() : data.icons.front())
    {
        // Half the scaled font size, but never taller than the face. The area below centres it
        // vertically: a face 40 high with an icon 16 high starts the icon 12 below the face's top.
        const float iconHeight = std::min(face.getHeight(), 0.5f * recipes.scaled(sizeReference->fontSize));
        const juce::Rectangle<float> area(face.getX(), face.getY() + (face.getHeight() - iconHeight) / 2.0f,
                                          face.getWidth(), iconHeight);
        SkinRecipes::drawIcon(g, *icon, area, area, 0.0f,
                              juce::PathStrokeType(std::max(1.0f, 0.5f * recipes.atLeastOne(sizeReference->border)),
                                                   juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawTriggerButton(juce::Graphics& g, ButtonSkinData& data)
{
    drawButton(g, data);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawIncrementButton(juce::Graphics& g, ButtonSkinData& data)
{
    // Marks the caller's record: an increment button never shows the on look.
    data.kind = increment;
    drawButton(g, data);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawButtonModulation(juce::Graphics& g, ButtonSkinData& data)
{
    // An inactive button gets no overlay at all, rather than a dimmed one. Turning away a zero
    // count here also protects the division that sizes the slices.
    if (data.activity <= 0.0f || data.numValues == 0 || data.values == nullptr || data.bounds.isEmpty())
        return;

    const SkinRecipes recipes(*sizeReference);
    const auto area = data.bounds.expanded(recipes.hoverGrowth(data.hover));
    // An area 120 wide with 4 values gives slices 30 wide.
    const float segment = area.getWidth() / static_cast<float>(data.numValues);
    const float thickness = std::max(1.0f, 0.5f * recipes.atLeastOne(sizeReference->border));
    // A stroke straddles its outline, so moving the outline in by half the thickness keeps the
    // whole stroke within the area.
    const auto outline = area.reduced(thickness / 2.0f);

    // One common outline, each channel lighting its own slice of it from left to right.
    for (size_t i = 0; i < data.numValues; ++i)
    {
        const float value = data.values[i];
        if (!std::isfinite(value))
            continue;

        // Clip regions only ever shrink within a saved state. Without restoring it on each pass,
        // the second slice would be intersected with the first and nothing after the first would
        // show.
        juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(truncated({area.getX() + static_cast<float>(i) * segment, area.getY(), segment,
                                      area.getHeight()}));
        g.setColour(data.colour.withAlpha(value));
        g.drawRoundedRectangle(outline, recipes.cornerRadius(), thickness);
    }
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawRadioButton(juce::Graphics& g, RadioSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    const float r = recipes.cornerRadius();
    const float alpha = SkinRecipes::activeAlpha(data.activity);
    const auto& bounds = data.bounds;
    // The longer list sets the number of cells, so the two lists may differ in length.
    const auto count = std::max(data.texts.size(), data.icons.size());
    const bool isColumn = data.kind == column;

    if (count == 0)
    {
        // No choices: the track alone, nothing to divide.
        g.setColour(SkinRecipes::times(data.colour, 0.5f).withAlpha(alpha));
        g.fillRoundedRectangle(bounds, r);
        return;
    }

    // Cell size along the direction of the choices: a row 300 wide with 3 choices has cells 100
    // wide.
    const float extent = (isColumn ? bounds.getHeight() : bounds.getWidth()) / static_cast<float>(count);
    // Narrow cells get a tighter corner. With r at 10, an extent of 40 gives 8, which is below 10,
    // so the corner becomes 6; an extent of 50 gives exactly 10 and keeps the full radius.
    float corner = 0.2f * extent < r ? 0.6f * r : r;
    g.setColour(SkinRecipes::times(data.colour, 0.5f).withAlpha(alpha));
    g.fillRoundedRectangle(bounds, corner);

    // The selected position is counted in cells and may be fractional, which lets the highlight
    // sit between two choices: 1.5 with cells of 100 puts it 150 from the start.
    const float position = data.selectedPosition * extent + (isColumn ? bounds.getY() : bounds.getX());
    auto highlight = isColumn ? juce::Rectangle<float>(bounds.getX(), position, bounds.getWidth(), extent)
                              : juce::Rectangle<float>(position, bounds.getY(), extent, bounds.getHeight());
    highlight = highlight.expanded(recipes.hoverGrowth(data.hover));
    // Rows and columns leave a border of track visible around the highlight, and its corner
    // tightens to suit: corner 6 with border 2 becomes 5. The track is already filled by now, so
    // it keeps the larger corner.
    if (data.kind != pageSelector)
    {
        const float border = recipes.atLeastOne(sizeReference->border);
        highlight = highlight.reduced(border);
        corner -= 0.5f * border;
    }
    recipes.drawShadowPair(g, SkinRecipes::roundedRectangle(highlight, corner), data.click, data.activity);
    recipes.fillRaisedFace(g, highlight, corner, data.colour, data.click, data.activity);

    g.setFont(data.kind == pageSelector ? getTitleFont() : getValueFont());
    const juce::PathStrokeType iconStroke(std::max(1.0f, 0.5f * recipes.atLeastOne(sizeReference->border)),
                                          juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (size_t i = 0; i < count; ++i)
    {
        const float offset = static_cast<float>(i) * extent;
        const auto cell = isColumn ? juce::Rectangle<float>(bounds.getX(), bounds.getY() + offset, bounds.getWidth(), extent)
                                   : juce::Rectangle<float>(bounds.getX() + offset, bounds.getY(), extent, bounds.getHeight());
        // The selected choice is brightest; its neighbours fade as the highlight moves away.
        const float distance = std::min(std::abs(static_cast<float>(i) - data.selectedPosition), 1.0f);
        // At position 1.25, choice 1 is 0.25 away and keeps 0.85 of the alpha, and choice 2 is
        // 0.75 away and keeps 0.55. The distance stops at 1, so farther choices stay at 0.4.
        g.setColour(textColour.withAlpha(alpha * (1.0f - 0.6f * distance)));

        // Without icons the count equals the number of texts, so the index is in range. Once there
        // is any icon, no text is drawn, and a cell whose icon is null or beyond the list stays
        // blank.
        if (data.icons.empty())
            g.drawFittedText(data.texts[i], cell.toNearestInt(), juce::Justification::centred, 2);
        else if (i < data.icons.size() && data.icons[i] != nullptr)
            SkinRecipes::drawIcon(g, *data.icons[i], cell, cell, 0.0f, iconStroke);
    }
}
} // namespace Korvel::UI
