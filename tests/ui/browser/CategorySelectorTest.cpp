/*
 * Checks the category buttons first alone and then inside the browser. Alone, clicks and calls
 * from code are compared with the selection and with what a recording listener was told, and the
 * layout is checked at a wide and a narrow width. Inside the browser, one selector filters the
 * preset list through the manager's selected categories, while a second one in the save-as dialog
 * holds the categories written to the new file.
 */
#include "ui/browser/CategorySelector.h"

#include "ui/browser/BrowserTestKit.h"

namespace Korvel::Test
{
namespace
{
namespace fs = std::filesystem;

using Selection = std::vector<std::string>;

// Keeps each notification with the whole selection it carried, so a test can check how many came,
// in which order and with what.
struct Calls : UI::CategorySelector::Listener
{
    void onSelectedCategoriesChanged(std::vector<std::string> categories) override
    {
        calls.push_back(std::move(categories));
    }
    std::vector<Selection> calls;
};

// Throws for an unknown text, which fails the test with that text as the message and spares the
// callers a null check.
juce::ToggleButton& button(UI::CategorySelector& selector, const char* text)
{
    for (const auto& b : selector.getButtons())
        if (b->getButtonText() == text) return *b;
    throw std::runtime_error(text);
}

TEST(CategorySelector, OnThenOffRestoresTheSelectionAndTellsTheListenerEachTime)
{
    Calls calls;
    UI::CategorySelector selector({"Bass", "Lead", "Pad"}, &calls);
    ASSERT_EQ(selector.getButtons().size(), 3u);
    EXPECT_EQ(selector.getButtons()[1]->getButtonText(), "Lead");

    click(button(selector, "Pad"));
    click(button(selector, "Bass"));
    // In the order of the clicks, not of the buttons: "Pad" was pressed before "Bass".
    EXPECT_EQ(selector.getSelectedCategories(), (Selection{"Pad", "Bass"}));
    click(button(selector, "Pad"));
    EXPECT_EQ(selector.getSelectedCategories(), (Selection{"Bass"}));
    EXPECT_EQ(calls.calls, (std::vector<Selection>{{"Pad"}, {"Pad", "Bass"}, {"Bass"}}));
}

TEST(CategorySelector, SelectingByCodeKeepsUnknownCategoriesAndCallsNoListener)
{
    Calls calls;
    UI::CategorySelector selector({"Bass", "Lead", "Pad"}, &calls);
    selector.selectCategories({"Lead", "Gone"});
    EXPECT_FALSE(button(selector, "Bass").getToggleState());
    EXPECT_TRUE(button(selector, "Lead").getToggleState());
    EXPECT_FALSE(button(selector, "Pad").getToggleState());
    // "Gone" has no button to show it, yet it keeps its place in the selection.
    EXPECT_EQ(selector.getSelectedCategories(), (Selection{"Lead", "Gone"}));
    EXPECT_TRUE(calls.calls.empty());

    // A click afterwards starts from that selection.
    click(button(selector, "Pad"));
    EXPECT_EQ(calls.calls.back(), (Selection{"Lead", "Gone", "Pad"}));
}

TEST(CategorySelector, ButtonsFlowIntoRowsByTheirTextWidths)
{
    UI::CategorySelector selector({"Bass", "Lead", "Pad", "Atmosphere"}, nullptr);
    selector.setBounds(0, 0, 1000, 30);
    ASSERT_EQ(selector.getRows().size(), 1u);
    int right = 0;
    for (const auto& b : selector.getButtons())
    {
        // The buttons touch: each starts where the one before it ends.
        EXPECT_EQ(b->getX(), right);
        EXPECT_EQ(b->getHeight(), 30);
        EXPECT_GT(b->getWidth(), juce::Font(15.0f).getStringWidth(b->getButtonText()));
        right = b->getRight();
    }

    // Narrow: no button passes the width unless it stands alone in its row.
    const int narrow = button(selector, "Atmosphere").getWidth() + 5;
    selector.setBounds(0, 0, narrow, 90);
    const auto rows = selector.getRows().size();
    ASSERT_GE(rows, 2u);
    for (const auto& b : selector.getButtons())
    {
        EXPECT_LE(b->getRight(), narrow);
        // The rows share the height by integer division: four rows in 90 pixels would be 22 each.
        EXPECT_EQ(b->getHeight(), 90 / static_cast<int>(rows));
    }
    // At width 0 nothing fits, and each of the four buttons still gets a row of its own.
    EXPECT_EQ(selector.getRowCount(0), 4);
    UI::CategorySelector none({}, nullptr);
    none.setBounds(0, 0, 100, 20);
    // Without buttons there is no row at all, not one empty row.
    EXPECT_EQ(none.getRowCount(100), 0);
}

// A product that declares three categories: both selectors exist, the browser's filters and the save-as
// dialog's tags the new preset.
struct CategoryBrowser : BrowserFixture
{
    static PluginProperties withCategories()
    {
        auto p = fixtureProperties();
        p.presetCategories = {"Bass", "Lead", "Pad"};
        return p;
    }
    CategoryBrowser() : BrowserFixture(withCategories())
    {
        // The files hold categories and no parameter values, which is enough for filtering.
        DSP::PresetManager::saveJsonToPath({{"Categories", {"Bass"}}}, (userFolder() / "Low.fxt").string());
        DSP::PresetManager::saveJsonToPath({{"Categories", {"Lead", "Pad"}}},
                                           (userFolder() / "High.fxt").string());
        rescan();
        // Set before build(), so the test can see a new browser start from a selection the manager
        // already has.
        presets().selectedCategories = {"Pad"};
        build();
    }
};

TEST_F(CategoryBrowser, FiltersByTheChosenCategoriesAndTagsNewPresets)
{
    auto* selector = browser->getCategorySelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getParentComponent(), &browser->getContentPanel());
    EXPECT_TRUE(button(*selector, "Pad").getToggleState());
    EXPECT_EQ(names(*browser->presetsModel), (Selection{"High"}));

    // In a band under the search field, the lists below it.
    EXPECT_EQ(selector->getBounds(), juce::Rectangle<int>(0, 35, 1186, 32));
    // The sum is truncated once: 32 + 3.6 + 32 + 3.6 = 71.2 gives 71, where truncating each margin
    // would give 70.
    EXPECT_EQ(browser->banksList->getY(), 71);
    // A margin (3.6 pixels, truncated on both sides) above the buttons.
    EXPECT_NEAR(browser->banksList->getBottom(), browser->getButtons().getY() - 3, 1);

    // Switching off the last category lifts the filter, so "Default", which was hidden under
    // "Pad", is listed again.
    click(button(*selector, "Pad"));
    EXPECT_TRUE(presets().selectedCategories.empty());
    EXPECT_EQ(names(*browser->presetsModel), (Selection{"Default", "High", "Low"}));
    click(button(*selector, "Bass"));
    EXPECT_EQ(names(*browser->presetsModel), (Selection{"Low"}));

    // The save-as dialog's selector starts from the current preset's categories.
    clickRow(*browser->presetsList, 0);
    ASSERT_EQ(presets().currentPreset->name, "Low");
    click(browser->getButtons().saveAsButton->getButton());
    auto* tags = browser->getSaveAsDialog().getCategorySelector();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->getSelectedCategories(), (Selection{"Bass"}));
    EXPECT_GT(tags->getHeight(), 0);
    EXPECT_GE(tags->getY(), browser->getSaveAsDialog().nameField.getBottom());
    EXPECT_GE(browser->getSaveAsDialog().saveButton.getY(), tags->getBottom());
    click(button(*tags, "Lead"));
    EXPECT_EQ(presets().selectedCategories, (Selection{"Bass"})); // the filter is another selector

    browser->getSaveAsDialog().nameField.setText("Tagged", true);
    click(browser->getSaveAsDialog().saveButton.getButton());
    const auto json = DSP::PresetManager::getJsonFromFile((userFolder() / "Tagged.fxt").string());
    ASSERT_TRUE(json.is_object());
    // An ordered_json keeps its keys in order of insertion, so the first key here is the first one
    // in the file.
    EXPECT_EQ(json.begin().key(), "Categories");
    // "Bass" came from the current preset and "Lead" from the click in the dialog.
    EXPECT_EQ(json["Categories"], nlohmann::ordered_json({"Bass", "Lead"}));
}
} // namespace
} // namespace Korvel::Test
