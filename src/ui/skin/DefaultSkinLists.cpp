// DefaultSkin: the dropdown list box and the background and items of its popup menu.
#include "ui/skin/DefaultSkin.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/SkinRecipes.h"

#include <algorithm>

namespace Korvel::UI
{
namespace
{
// Paints a dropdown's closed box, its popup's backdrop and each popup row from a record filled by
// the caller. Each draw method returns early on empty bounds, then saves the graphics state so its
// colour and font changes end with the call. Sizes come from a recipes object built afresh from
// the shared size reference, which must be set before any drawing. Labels pass through a helper
// that cuts float rectangles to whole pixels toward zero, so a width of 10.9 becomes 10.
juce::Rectangle<int> truncated(juce::Rectangle<float> area)
{
    return {static_cast<int>(area.getX()), static_cast<int>(area.getY()), static_cast<int>(area.getWidth()),
            static_cast<int>(area.getHeight())};
}
} // namespace

// message or render thread, under the message-manager lock
void DefaultSkin::drawComboBox(juce::Graphics& g, ComboBoxSkinData& data)
{
    // A dropdown without colour is hidden whole, text included.
    if (data.colour.getAlpha() == 0 || data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    const float alpha = SkinRecipes::activeAlpha(data.activity);
    // Hover only widens the pill: expanding keeps the centre, and the height comes from the font.
    const auto area = data.bounds.expanded(recipes.hoverGrowth(data.hover));
    const auto font = getValueFont();
    const float fontHeight = font.getHeight();
    g.setFont(font);

    // A pill one and a half font heights high, centred vertically.
    const float pillHeight = std::max(0.0f, 1.5f * fontHeight);
    // withAlpha replaces the colour's own alpha, so a half-transparent colour still draws at the
    // activity's alpha.
    g.setColour(SkinRecipes::times(data.colour, 2.0f / 3.0f).withAlpha(alpha));
    g.fillRoundedRectangle({area.getX(), area.getY() + (area.getHeight() - pillHeight) / 2.0f,
                            std::max(0.0f, area.getWidth()), pillHeight},
                           recipes.cornerRadius());

    if (data.comboBox != nullptr)
    {
        g.setColour(toJuceColour(Colors::text).withAlpha(alpha));
        // Laid out in the unexpanded bounds, so the label stays put while the pill grows.
        g.drawFittedText(data.comboBox->getText(), truncated(data.bounds), juce::Justification::centred, 1);
    }
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawPopupMenuBackground(juce::Graphics& g, ContainerSkinData& data)
{
    if (data.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    // An empty path falls back to a rounded rectangle over the bounds.
    const auto outline = data.path.isEmpty() ? SkinRecipes::roundedRectangle(data.bounds, recipes.cornerRadius())
                                             : data.path;
    recipes.drawShadowPair(g, outline, data.click, data.activity);
    g.setColour(toJuceColour(Colors::background));
    g.fillPath(outline);
}

// message or render thread, under the message-manager lock
void DefaultSkin::drawPopupMenuItem(juce::Graphics& g, PopupMenuItemSkinData& item)
{
    if (item.bounds.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved(g);
    const SkinRecipes recipes(*sizeReference);
    const float r = recipes.cornerRadius();

    // Items other than the current choice are darker, and darker still when not highlighted.
    auto background = item.itemColour;
    // The two factors multiply: ticked and highlighted keeps 1, ticked alone 2/3, highlighted
    // alone 1/2, neither 1/3.
    if (!item.isTicked)
        background = SkinRecipes::times(background, 0.5f);
    if (!item.isHighlighted)
        background = SkinRecipes::times(background, 2.0f / 3.0f);
    g.setColour(background.withAlpha(SkinRecipes::activeAlpha(item.activity)));
    g.fillRoundedRectangle(item.bounds, r);

    const auto font = getValueFont();
    const float fontHeight = font.getHeight();
    g.setFont(font);
    g.setColour(textColour);
    g.drawFittedText(item.itemText, truncated(item.bounds), juce::Justification::centred, 1);

    if (item.hasSubMenu)
    {
        // Hover growth counts twice, once for each side of the chevron.
        const float size = 0.4f * fontHeight + 2.0f * recipes.hoverGrowth(item.hover);
        const float x = item.bounds.getRight() - 1.5f * size;
        const float y = item.bounds.getY() + (item.bounds.getHeight() - size) / 2.0f;
        juce::Path chevron;
        chevron.startNewSubPath(x, y);
        chevron.lineTo(x + size / 2.0f, y + size / 2.0f);
        chevron.lineTo(x, y + size);
        // Shifts the finished shape right by a quarter of its size. With size 8 it starts 12 left
        // of the item's right edge, so it ends up spanning 10 to 6 left of it.
        chevron.applyTransform(juce::AffineTransform::translation(size / 4.0f, 0.0f));
        const auto text = toJuceColour(Colors::text);
        // Pressing darkens the chevron: click 0 gives factor 1, click 1 gives 1 / 1.2, about 0.83.
        g.setColour(SkinRecipes::times(text, 1.0f / (1.0f + 0.2f * item.click)));
        g.strokePath(chevron, juce::PathStrokeType(recipes.atLeastOne(sizeReference->border),
                                                   juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace Korvel::UI
