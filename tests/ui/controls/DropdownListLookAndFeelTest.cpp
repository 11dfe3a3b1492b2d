/*
 * Checks what the popup's look and feel hands to the skin, and what the text editor's paints. The
 * popup tests use a recording skin at two pixels per unit, where the border is 3, and the expected
 * rectangles follow from that. Item records are first checked directly for text, colour and state,
 * then the drawing methods are checked to pass them on. The text editor test reads pixels back
 * from an image instead.
 */
#include "EditingTestKit.h"

#include "ui/controls/DropdownListLookAndFeel.h"
#include "ui/controls/TextEditorLookAndFeel.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

#include <gtest/gtest.h>

#include <memory>

namespace Korvel::UI::Testing
{
namespace
{
// A sub-menu entry gets id 0 and an empty menu, a plain item id 1. The default colour is
// transparent, which counts as having no colour of its own.
juce::PopupMenu::Item item(const juce::String& text, bool hasSubMenu = false,
                           juce::Colour colour = juce::Colour())
{
    juce::PopupMenu::Item result(text);
    result.itemID = hasSubMenu ? 0 : 1;
    result.colour = colour;
    if (hasSubMenu) result.subMenu = std::make_unique<juce::PopupMenu>();
    return result;
}
} // namespace

TEST(DropdownListLookAndFeel, ItemRecordsShowTheLastPartAndTakeTheirColours)
{
    RecordingSkinAtUnit at(2.0f);
    DropdownListLookAndFeel lookAndFeel;
    lookAndFeel.setSkin(&at.skin);
    const auto control = toJuceColour(Colors::green);
    const auto yellow = toJuceColour(Colors::yellow);
    lookAndFeel.textColour = control;
    // Keyed by the number in front of the bar: "3|Filter" finds yellow, while 7 finds nothing.
    lookAndFeel.subMenuColours = {{3, yellow}};

    struct Case
    {
        juce::PopupMenu::Item item;
        juce::String text;
        juce::Colour colour;
    };
    // Only the text after the last bar is shown. A plain item keeps its own colour unless that is
    // fully transparent, in which case the control's colour steps in; a sub-menu entry takes its
    // colour from the table.
    Case cases[] = {
        {item("3|Filter", true), "Filter", yellow},
        {item("7|Lost", true), "Lost", juce::Colour()}, // a number without a colour draws transparent
        {item("a|b|c"), "c", control},
        {item(""), "", control},
        {item("Plain", false, toJuceColour(Colors::orange)), "Plain", toJuceColour(Colors::orange)},
        {item("Clear", false, toJuceColour(Colors::orange).withAlpha(0.0f)), "Clear", control},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.item.text);
        const auto record = lookAndFeel.makeItemRecord({10, 20, 100, 30}, true, c.item);
        EXPECT_EQ(record.itemText, c.text);
        EXPECT_EQ(record.itemColour, c.colour);
        EXPECT_EQ(record.colour, control);
        EXPECT_EQ(record.hasSubMenu, c.item.subMenu != nullptr);
        EXPECT_TRUE(record.isHighlighted);
        // Border 3: inset by 3 across and 1.5 down.
        EXPECT_EQ(record.bounds, juce::Rectangle<float>(13.0f, 21.5f, 94.0f, 27.0f));
        EXPECT_EQ(record.activity, 1.0f);
    }

    // While the table is empty a sub-menu entry has no colour at all.
    lookAndFeel.subMenuColours.clear();
    EXPECT_EQ(lookAndFeel.makeItemRecord({0, 0, 10, 10}, false, item("3|Filter", true)).itemColour,
              juce::Colour());

    auto disabled = item("Off");
    disabled.isEnabled = false;
    disabled.isTicked = true;
    // Insets of 3 across and 1.5 down on each side would turn 4 by 2 into -2 by -1.
    const auto record = lookAndFeel.makeItemRecord({0, 0, 4, 2}, false, disabled);
    EXPECT_EQ(record.activity, 0.0f);
    EXPECT_TRUE(record.isTicked);
    EXPECT_FALSE(record.isHighlighted);
    // Too small for the insets: empty, never negative.
    EXPECT_EQ(record.bounds.getWidth(), 0.0f);
    EXPECT_EQ(record.bounds.getHeight(), 0.0f);
}

TEST(DropdownListLookAndFeel, PopupGoesToTheSkinWhichOwnsTheBackground)
{
    RecordingSkinAtUnit at(2.0f);
    DropdownListLookAndFeel lookAndFeel;
    // Transparent, so JUCE does not treat the popup window as opaque and the skin decides what
    // shows behind the items.
    EXPECT_EQ(lookAndFeel.findColour(juce::PopupMenu::backgroundColourId), juce::Colour());

    juce::Image image(juce::Image::ARGB, 120, 80, true);
    juce::Graphics g(image);
    // Without a skin nothing is drawn.
    lookAndFeel.drawPopupMenuBackground(g, 120, 80);
    lookAndFeel.drawPopupMenuItemWithOptions(g, {0, 0, 120, 20}, false, item("x"), {});
    EXPECT_EQ(at.skin.drawCount(), 0);

    lookAndFeel.setSkin(&at.skin);
    lookAndFeel.activity = 0.0f;
    lookAndFeel.drawPopupMenuBackground(g, 120, 80);
    ASSERT_EQ(at.skin.popupMenuBackground.count, 1);
    const auto& background = at.skin.popupMenuBackground.last;
    // Half the border of 3 comes off each side: 120 - 3 = 117 and 80 - 3 = 77.
    EXPECT_EQ(background.bounds, juce::Rectangle<float>(1.5f, 1.5f, 117.0f, 77.0f));
    EXPECT_EQ(background.colour, toJuceColour(Colors::darkGrey));
    EXPECT_EQ(background.activity, 0.0f);
    EXPECT_EQ(background.hover, 0.0f);
    EXPECT_EQ(background.click, 0.0f);

    lookAndFeel.drawPopupMenuItemWithOptions(g, {0, 0, 120, 20}, true, item("1|Delay", true), {});
    ASSERT_EQ(at.skin.popupMenuItem.count, 1);
    EXPECT_EQ(at.skin.popupMenuItem.last.itemText, "Delay");
    EXPECT_TRUE(at.skin.popupMenuItem.last.hasSubMenu);

    // Differs from the scaled size, 12 × 2 = 24, and is set after the skin was handed over, so the
    // font must be read from the skin when asked for.
    at.skin.valueFont = juce::Font(31.0f);
    EXPECT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 31.0f);
}

TEST(TextEditorLookAndFeel, DarkRoundedPlateWithoutOutline)
{
    RecordingSkinAtUnit at(2.0f);
    TextEditorLookAndFeel lookAndFeel;
    lookAndFeel.setSkin(&at.skin);
    juce::TextEditor editor;
    editor.setBounds(0, 0, 60, 30);

    juce::Image image(juce::Image::ARGB, 60, 30, true);
    {
        // The inner scope ends the drawing context before any pixel is read, so all drawing has
        // reached the image.
        juce::Graphics g(image);
        lookAndFeel.fillTextEditorBackground(g, 60, 30, editor);
        lookAndFeel.drawTextEditorOutline(g, 60, 30, editor);
    }
    EXPECT_EQ(image.getPixelAt(30, 15), toJuceColour(Colors::darkGrey));
    // Corners rounded by 8 (4 units): the very corner stays empty, the edge midpoints are filled.
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(59, 29).getAlpha(), 0);
    // The outline call has run too, so an outline in another colour would show at this edge.
    EXPECT_EQ(image.getPixelAt(0, 15), toJuceColour(Colors::darkGrey));
}
} // namespace Korvel::UI::Testing
