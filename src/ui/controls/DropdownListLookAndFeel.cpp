/*
 * Translates JUCE's popup callbacks into skin records: each drawing method computes an inset
 * rectangle from the skin's border, adds colours and activity, and lets the skin paint. The owner
 * sets textColour, activity and subMenuColours from outside, and they are read afresh on each
 * draw. Without a skin the popup's background and items stay unpainted, and only the font falls
 * back to JUCE's default.
 */
#include "ui/controls/DropdownListLookAndFeel.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <algorithm>

namespace Korvel::UI
{
DropdownListLookAndFeel::DropdownListLookAndFeel()
{
    // Only the skin paints the popup's background.
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour());
}

// Gives 0 without a skin or size reference; the callers raise the result to at least one pixel
// themselves.
float DropdownListLookAndFeel::scaledBorder() const
{
    auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    return reference != nullptr ? reference->scaled(reference->border) : 0.0f;
}

// message thread, under the message-manager lock
void DropdownListLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    if (skin == nullptr) return;

    // Half the border, but at least one pixel. A scaled border of 6 gives m = 3, so a popup of 200
    // x 100 is drawn as 194 x 94 starting at (3, 3).
    const float m = std::max(1.0f, 0.5f * std::max(1.0f, scaledBorder()));
    ContainerSkinData record;
    record.bounds = {m, m, std::max(0.0f, static_cast<float>(width) - 2.0f * m),
                     std::max(0.0f, static_cast<float>(height) - 2.0f * m)};
    record.colour = toJuceColour(Colors::darkGrey);
    record.activity = activity;
    skin->drawPopupMenuBackground(g, record);
}

PopupMenuItemSkinData DropdownListLookAndFeel::makeItemRecord(juce::Rectangle<int> area, bool isHighlighted,
                                                              const juce::PopupMenu::Item& item) const
{
    // Items are inset by the full border at the sides and by half of it above and below. With a
    // scaled border of 4, an area of 200 x 24 shrinks to 192 x 20.
    const float mx = std::max(1.0f, scaledBorder());
    const float my = std::max(1.0f, 0.5f * mx);

    PopupMenuItemSkinData record;
    const auto bounds = area.toFloat();
    record.bounds = {bounds.getX() + mx, bounds.getY() + my, std::max(0.0f, bounds.getWidth() - 2.0f * mx),
                     std::max(0.0f, bounds.getHeight() - 2.0f * my)};
    record.colour = textColour;
    record.activity = item.isEnabled ? 1.0f : 0.0f;

    const auto tokens = juce::StringArray::fromTokens(item.text, "|", "");
    // The last part is the title: "3|Bass" shows "Bass", and a text without a bar is its own only
    // part and shows whole. An empty text yields no parts, hence the check before indexing.
    record.itemText = tokens.isEmpty() ? juce::String() : tokens[tokens.size() - 1];

    const bool hasSubMenu = item.subMenu != nullptr;
    if (!hasSubMenu)
    {
        // JUCE leaves an item's colour transparent when none was given, so transparent means "use
        // the control's colour" here.
        record.itemColour = item.colour.isTransparent() ? textColour : item.colour;
    }
    else if (!subMenuColours.empty())
    {
        // A number without a colour draws transparent, as the menu would while the table is empty.
        const auto found = subMenuColours.find(tokens.isEmpty() ? 0 : tokens[0].getIntValue());
        // Looked up with find because operator[] would insert missing numbers, which this const
        // method cannot do. A text without a leading number reads as 0 and is looked up under that
        // key.
        record.itemColour = found != subMenuColours.end() ? found->second : juce::Colour();
    }

    record.isHighlighted = isHighlighted;
    record.isTicked = item.isTicked;
    record.hasSubMenu = hasSubMenu;
    return record;
}

// message thread, under the message-manager lock
void DropdownListLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics& g,
                                                           const juce::Rectangle<int>& area,
                                                           bool isHighlighted,
                                                           const juce::PopupMenu::Item& item,
                                                           const juce::PopupMenu::Options&)
{
    if (skin == nullptr) return;

    auto record = makeItemRecord(area, isHighlighted, item);
    skin->drawPopupMenuItem(g, record);
}

// message thread, under the message-manager lock
juce::Font DropdownListLookAndFeel::getPopupMenuFont()
{
    // JUCE also measures the popup's items with this font, so row sizes follow the skin's value
    // font.
    return skin != nullptr ? skin->getValueFont() : juce::LookAndFeel_V4::getPopupMenuFont();
}

// The control draws the box through the skin.
void DropdownListLookAndFeel::drawComboBox(juce::Graphics&, int, int, bool, int, int, int, int,
                                           juce::ComboBox&)
{
}

// Never placed: the skin draws the selected text.
void DropdownListLookAndFeel::positionComboBoxText(juce::ComboBox&, juce::Label&) {}
} // namespace Korvel::UI
