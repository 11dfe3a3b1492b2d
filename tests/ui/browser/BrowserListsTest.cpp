#include "ui/browser/BrowserListBox.h"
#include "ui/browser/BrowserListBoxModel.h"

#include "plugin/model/Preset.h"
#include "plugin/model/PresetBank.h"
#include "ui/browser/BrowserTestKit.h"
#include "ui/support/MouseEvents.h"

#include <algorithm>
#include <memory>

namespace Korvel::Test
{
namespace
{
const juce::Colour kSelection(0xFF007AA5);
const juce::Colour kDarkGrey(0xFF2E2E2E);
const juce::Colour kLightGrey(0xFF5C5C5C);
const juce::Colour kText(0xFFF8F8F8);

// Each channel within 2 of the expected (edge pixels of anti-aliased shapes).
bool near(juce::Colour actual, juce::Colour expected)
{
    return std::abs(actual.getRed() - expected.getRed()) <= 2 &&
           std::abs(actual.getGreen() - expected.getGreen()) <= 2 &&
           std::abs(actual.getBlue() - expected.getBlue()) <= 2 &&
           std::abs(actual.getAlpha() - expected.getAlpha()) <= 2;
}

struct Calls : UI::BrowserListBoxModel::Listener
{
    void onItemSelected(UI::BrowserListBoxModel*, DSP::PresetObject* object, int row) override
    {
        selected.emplace_back(object, row);
    }
    void onItemDoubleClicked(UI::BrowserListBoxModel*, DSP::PresetObject* object, int row) override
    {
        doubleClicked.emplace_back(object, row);
    }
    void onPresetFav() override { ++favourites; }

    std::vector<std::pair<DSP::PresetObject*, int>> selected;
    std::vector<std::pair<DSP::PresetObject*, int>> doubleClicked;
    int favourites = 0;
};

// A list of 300 x 200 with rows of 32 pixels under the default skin at 640 pixels, over five presets or
// the banks, owned here.
struct Lists : ::testing::Test
{
    Lists()
    {
        sizes.setSize(10, 640);
        for (const char* name : {"One", "Two", "Three", "Four", "Five"})
            presets.push_back(
                std::make_unique<DSP::Preset>(DSP::Preset::User, name, std::string(name) + ".fxt",
                                              std::vector<std::string>{}, std::vector<std::string>{}));
        for (const char* name : {"All", "User", "Favorites", "Pads"})
            banks.push_back(std::make_unique<DSP::PresetBank>(name, DSP::PresetBank::kFolder));
        // As the browser sets it: the rows lie on the list's own plate.
        list.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list.setModel(&model);
        list.addSkinUser(&model);
        list.setSkin(&skin);
        list.setRowHeight(32);
        list.setBounds(0, 0, 300, 200);
    }

    void showPresets()
    {
        std::vector<DSP::PresetObject*> elements;
        for (const auto& p : presets)
            elements.push_back(p.get());
        model.setElements(elements);
        list.updateContent();
    }
    void showBanks()
    {
        std::vector<DSP::PresetObject*> elements;
        for (const auto& b : banks)
            elements.push_back(b.get());
        model.setElements(elements);
        list.updateContent();
    }
    UI::BrowserListBoxItem& item(int row)
    {
        auto* component = dynamic_cast<UI::BrowserListBoxItem*>(list.getComponentForRowNumber(row));
        EXPECT_NE(component, nullptr);
        return *component;
    }
    // What a click on the row's icon reaches.
    juce::Component* underIcon(int row)
    {
        auto* component = rowComponent(list, row);
        return component->getComponentAt(juce::Point<int>(16, 16));
    }

    UI::SizeReferenceComponent sizes;
    UI::DefaultSkin skin{sizes};
    std::vector<std::unique_ptr<DSP::Preset>> presets;
    std::vector<std::unique_ptr<DSP::PresetBank>> banks;
    Calls calls;
    UI::BrowserListBoxModel model{&calls};
    UI::BrowserListBox list;
};

TEST_F(Lists, PaintSelectionSeparatorsAndRoundedCorners)
{
    showPresets();
    list.selectRow(1);
    const auto image = paintOnce(list);

    // The selected row is filled to its right end; the others show the dark plate.
    EXPECT_EQ(image.getPixelAt(290, 48), kSelection);
    EXPECT_EQ(image.getPixelAt(290, 80), kDarkGrey);
    // Its name stays readable over the fill.
    int textPixels = 0;
    for (int x = 32; x < 150; ++x)
        for (int y = 33; y < 63; ++y)
            textPixels += image.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT(textPixels, 10);

    // A separator along the top of every row but the first.
    EXPECT_EQ(image.getPixelAt(150, 0), kDarkGrey);
    for (const int y : {64, 96, 128})
        EXPECT_GT(image.getPixelAt(150, y).getRed(), kDarkGrey.getRed() + 16) << y;
    // Its ends stay inside the margins.
    EXPECT_EQ(image.getPixelAt(1, 64), kDarkGrey);
    EXPECT_EQ(image.getPixelAt(297, 64), kDarkGrey);

    // The corners outside the rounded plate show the browser's panel.
    for (const auto& corner : {juce::Point<int>(0, 0), {299, 0}, {0, 199}, {299, 199}})
        EXPECT_TRUE(near(image.getPixelAt(corner.x, corner.y), kLightGrey)) << corner.toString();
}

TEST_F(Lists, AnEmptyListPaintsOnlyItsRoundedPlate)
{
    model.setElements({});
    list.updateContent();
    const auto image = paintOnce(list);
    const int corner = 8; // beyond the 4-unit corner (7.1 pixels)
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const bool nearCorner = (x < corner || x >= 300 - corner) && (y < corner || y >= 200 - corner);
            if (!nearCorner)
            {
                ASSERT_TRUE(near(image.getPixelAt(x, y), kDarkGrey)) << x << "," << y;
            }
        }
    EXPECT_TRUE(near(image.getPixelAt(0, 0), kLightGrey));
}

TEST_F(Lists, SelectionAndDoubleClicksReachTheListenerWithTheirElement)
{
    showPresets();
    clickRow(list, 2);
    ASSERT_EQ(calls.selected.size(), 1u);
    EXPECT_EQ(calls.selected[0], std::make_pair(static_cast<DSP::PresetObject*>(presets[2].get()), 2));
    list.selectRow(4); // by code, as the browser's refresh does
    EXPECT_EQ(calls.selected.back(), std::make_pair(static_cast<DSP::PresetObject*>(presets[4].get()), 4));

    // Nothing selected, or a row without element: not reported.
    const auto before = calls.selected.size();
    list.deselectAllRows();
    model.selectedRowsChanged(-1);
    model.selectedRowsChanged(99);
    EXPECT_EQ(calls.selected.size(), before);

    doubleClickRow(list, 3);
    ASSERT_EQ(calls.doubleClicked.size(), 1u);
    EXPECT_EQ(calls.doubleClicked[0], std::make_pair(static_cast<DSP::PresetObject*>(presets[3].get()), 3));
}

TEST_F(Lists, TheStarTogglesTheFavouriteWithoutSelectingTheRow)
{
    showPresets();
    auto& preset = *presets[1];
    auto& star = item(1).getButton();
    EXPECT_EQ(star.getButton().getTitle(), "Favorite preset button");
    EXPECT_EQ(item(1).getTitle(), "Two");
    // A click on the icon reaches the star, not the row.
    EXPECT_EQ(underIcon(1), &star.getButton());

    click(star.getButton());
    EXPECT_TRUE(preset.favorite);
    EXPECT_EQ(std::count(preset.banks.begin(), preset.banks.end(), "Favorites"), 1);
    EXPECT_EQ(calls.favourites, 1);
    EXPECT_EQ(list.getNumSelectedRows(), 0);
    EXPECT_TRUE(calls.selected.empty());

    // Off removes every "Favorites", duplicates included.
    preset.banks = {"All", "Favorites", "Pads", "Favorites"};
    list.updateContent();
    EXPECT_TRUE(star.getButton().getToggleState());
    click(star.getButton());
    EXPECT_FALSE(preset.favorite);
    EXPECT_EQ(preset.banks, (std::vector<std::string>{"All", "Pads"}));
    EXPECT_EQ(calls.favourites, 2);
}

TEST_F(Lists, ARowReusedForABankHasADisabledIconThatLeavesClicksToTheRow)
{
    showPresets();
    auto* reused = &item(0);
    ASSERT_TRUE(reused->getButton().getButton().isEnabled());
    showBanks();
    ASSERT_EQ(&item(0), reused);
    EXPECT_EQ(reused->getObject(), banks[0].get());
    EXPECT_EQ(reused->getTitle(), "All");
    EXPECT_FALSE(reused->getButton().getButton().isEnabled());
    EXPECT_EQ(underIcon(0), rowComponent(list, 0));

    // A click on a bank's icon selects the bank.
    clickRow(list, 3);
    EXPECT_EQ(calls.selected.back(), std::make_pair(static_cast<DSP::PresetObject*>(banks[3].get()), 3));
}

// The icon button of one element, drawn into 32 x 32 as if on screen.
struct ShownButton : UI::BrowserItemButton
{
    bool isDisplayed() const override { return true; }
};

TEST_F(Lists, EachElementHasItsIcon)
{
    DSP::Preset favourite(DSP::Preset::User, "Fav", "Fav.fxt", {}, {});
    favourite.favorite = true;
    DSP::Preset plain(DSP::Preset::Factory, "Plain", "Plain.fxt", {}, {});
    DSP::PresetBank all("All", DSP::PresetBank::kAll);
    DSP::PresetBank user("User", DSP::PresetBank::kUser);
    DSP::PresetBank favourites("Favorites", DSP::PresetBank::kFavorites);
    DSP::PresetBank folder("Pads", DSP::PresetBank::kFolder);

    const auto draw = [&](DSP::PresetObject& object)
    {
        ShownButton button;
        button.setSkin(&skin);
        button.object = &object;
        button.setOpaque(false); // as the row makes it
        button.setBounds(0, 0, 32, 32);
        return paintOnce(button);
    };
    const auto painted = [](const juce::Image& image, int x, int y)
    { return image.getPixelAt(x, y).getAlpha() > 200; };
    const auto empty = [](const juce::Image& image, int x, int y)
    { return image.getPixelAt(x, y).getAlpha() == 0; };

    // s = 12 units = 21.3 pixels, centred at (16, 16).
    const auto star = draw(favourite);
    EXPECT_TRUE(painted(star, 16, 16)); // filled
    EXPECT_EQ(star.getPixelAt(16, 16), kText);
    EXPECT_TRUE(empty(star, 16, 7)); // the small star ends lower
    const auto outline = draw(plain);
    EXPECT_TRUE(empty(outline, 16, 16));  // outline only
    EXPECT_FALSE(empty(outline, 16, 10)); // the upper point's stroke

    EXPECT_TRUE(draw(all).getBounds() == juce::Rectangle<int>(32, 32));
    const auto nothing = draw(all);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_TRUE(empty(nothing, x, y)) << x << "," << y;

    const auto bigStar = draw(favourites);
    EXPECT_TRUE(painted(bigStar, 16, 16));
    EXPECT_TRUE(painted(bigStar, 16, 7));

    const auto face = draw(user);       // the embedded image in a 21 x 21 square
    EXPECT_TRUE(painted(face, 16, 10)); // the forehead
    EXPECT_EQ(face.getPixelAt(16, 10).getRed(), 0xFF);
    EXPECT_TRUE(empty(face, 6, 6));  // outside the round face
    EXPECT_TRUE(empty(face, 2, 16)); // outside the square

    const auto folderIcon = draw(folder); // the square from 5.3 to 26.7
    EXPECT_TRUE(painted(folderIcon, 11, 18));
    EXPECT_TRUE(painted(folderIcon, 20, 16));
    EXPECT_TRUE(empty(folderIcon, 21, 11)); // beside the tab
    EXPECT_TRUE(empty(folderIcon, 16, 28));
}
} // namespace
} // namespace Korvel::Test
