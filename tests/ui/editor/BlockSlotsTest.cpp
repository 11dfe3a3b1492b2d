#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "effect/engine/VeltoParamEnum.h"
#include "ui/editor/TreeKit.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Korvel::UI
{
namespace
{
using Order = std::vector<Nullable<unsigned long>>;
using Rect = juce::Rectangle<int>;
using namespace Korvel::Test;

const Nullable<unsigned long> none;

// The fixture's chain laid out at 200 x 100: slot 0 at x 0, slot 1 at x 100, each 100 wide. Alpha (id 0) and
// Beta (id 1) sit in slots 0 and 1, in the model too, unless a test applies another order; Gamma (id 2) is
// outside.
struct Chain : ::testing::Test
{
    Chain()
    {
        kit.build(processor);
        chain = kit.factory.dependentContainers[UiOrder].at(0);
        chain->setBounds(0, 0, 200, 100);
        // The model holds the order the tree shows, as after the editor's first refresh.
        auto& owned = processor.getCore().getParameterList()->ownedParameters;
        dynamic_cast<DSP::StringArrayParameter&>(*owned.at(UiOrder)).setValues(Order{0ul, 1ul});
        chain->applySlotOrder(orderOf(processor, UiOrder));
    }

    UIContainer& block(unsigned long id) { return *chain->children.at(id); }
    DSP::HistoryManager& history() { return *processor.getCore().getHistoryManager(); }
    float valueOf(unsigned long parameter) { return processor.getCore().getParameterAt(parameter)->getRawValue(); }
    void setValue(unsigned long parameter, float value)
    {
        auto* host = processor.getParameterTrees().audioParameters.at(parameter).audioParameter;
        host->setValueNotifyingHost(host->convertTo0to1(value));
    }
    // The titles of the slots' blocks, "" for an empty slot.
    std::vector<std::string> slotTitles()
    {
        std::vector<std::string> titles;
        for (const auto& slot : chain->slots)
            titles.push_back(slot->getBlock() != nullptr ? slot->getBlock()->description.title : "");
        return titles;
    }
    // Presses `b` at `from` and drags it to each point in turn, in the chain's coordinates.
    void drag(UIContainer& b, juce::Point<float> from, std::vector<juce::Point<float>> path)
    {
        b.mouseDown(dragEvent(*chain, b, from, from, false));
        for (const auto& p : path)
            b.mouseDrag(dragEvent(*chain, b, p, from, true));
    }
    void release(UIContainer& b, juce::Point<float> at, juce::Point<float> from, bool dragged)
    {
        b.mouseUp(dragEvent(*chain, b, at, from, dragged));
    }
    // Picks item `id` of a dropdown as a user would, told at once.
    static void pick(DropdownListControl& dropdown, int id)
    {
        dropdown.getComboBox().setSelectedId(id, juce::sendNotificationSync);
    }

    UiFixtureProcessor processor;
    FactoryKit<> kit;
    UIContainer* chain = nullptr;
};

// Every invariant that holds after any gesture or order: each placed block shown, in its slot, with the
// slot's colour; empty slots transparent with their dropdowns enabled.
void expectConsistent(UIContainer& chain)
{
    for (std::size_t s = 0; s < chain.slots.size(); ++s)
    {
        SCOPED_TRACE("slot " + std::to_string(s));
        auto& slot = *chain.slots[s];
        if (auto* b = slot.getBlock())
        {
            EXPECT_EQ(b->occupiedSlot, static_cast<int>(s));
            EXPECT_EQ(slot.getColour(), b->colour);
            EXPECT_FALSE(slot.getDropdown().isEnabled());
        }
        else
        {
            EXPECT_EQ(slot.getColour(), juce::Colours::transparentBlack);
            EXPECT_TRUE(slot.getDropdown().isEnabled());
        }
    }
    for (const auto& b : chain.children)
    {
        SCOPED_TRACE(b->description.title);
        if (b->occupiedSlot == -1) continue;
        EXPECT_EQ(chain.slots.at(static_cast<std::size_t>(b->occupiedSlot))->getBlock(), b.get());
    }
}

TEST_F(Chain, BlockListsNameEveryBlockByIdAfterNone)
{
    const std::vector<std::pair<std::string, juce::Colour>> expected{
        {"- None -", juce::Colour(0xFFEEE2DF)},
        {"Alpha", juce::Colour(0xFFFF6759)},
        {"Beta", juce::Colour(0xFFFFCC00)},
        {"Gamma", juce::Colour(0xFF977BE4)}};
    std::vector<DropdownListControl*> lists;
    for (const auto& b : chain->children)
        lists.push_back(b->blockSelector.get());
    for (const auto& slot : chain->slots)
        lists.push_back(&slot->getDropdown());
    ASSERT_EQ(lists.size(), 5u);
    for (auto* list : lists)
    {
        ASSERT_NE(list, nullptr);
        std::vector<std::pair<std::string, juce::Colour>> items;
        int id = 1;
        for (juce::PopupMenu::MenuItemIterator it(*list->getComboBox().getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_EQ(item.itemID, id++);
            items.emplace_back(item.text.toStdString(), item.colour);
        }
        EXPECT_EQ(items, expected);
    }
    EXPECT_EQ(chain->slots[0]->getTitle(), "Slot number 1");
    EXPECT_EQ(chain->slots[1]->getDropdown().getTitle(), "Slot number 2. Block selection dropdown list");
    EXPECT_EQ(chain->slots[1]->getExplicitFocusOrder(), 2);
}

TEST_F(Chain, AnOrderPlacesShowsAndListsTheBlocks)
{
    chain->applySlotOrder({2ul, 0ul});
    EXPECT_EQ(slotTitles(), (std::vector<std::string>{"Gamma", "Alpha"}));
    expectConsistent(*chain);
    EXPECT_EQ(block(2).getBounds(), Rect(0, 0, 100, 100));
    EXPECT_EQ(block(0).getBounds(), Rect(100, 0, 100, 100));
    EXPECT_TRUE(block(2).isVisible());
    EXPECT_FALSE(block(1).isVisible());
    EXPECT_EQ(block(1).occupiedSlot, -1);
    EXPECT_EQ(block(1).getExplicitFocusOrder(), 0);
    EXPECT_EQ(block(0).getExplicitFocusOrder(), 2);

    // The placed blocks' items (Alpha 2, Gamma 4) are disabled in every list; "- None -" and Beta are not.
    std::vector<juce::ComboBox*> boxes;
    for (const auto& b : chain->children)
        boxes.push_back(&b->blockSelector->getComboBox());
    for (const auto& slot : chain->slots)
        boxes.push_back(&slot->getDropdown().getComboBox());
    for (auto* box : boxes)
    {
        EXPECT_TRUE(box->isItemEnabled(1));
        EXPECT_FALSE(box->isItemEnabled(2));
        EXPECT_TRUE(box->isItemEnabled(3));
        EXPECT_FALSE(box->isItemEnabled(4));
    }
}

TEST_F(Chain, MalformedOrdersNeverThrowNorLeaveAStaleSlot)
{
    struct Row
    {
        std::string name;
        Order order;
        std::vector<std::string> slots;
    };
    const std::vector<Row> rows{
        {"too long", {2ul, 1ul, 0ul}, {"Gamma", "Beta"}},
        {"too short", {1ul}, {"Beta", ""}},
        {"an unknown id", {7ul, 0ul}, {"", "Alpha"}},
        {"a repeated id", {1ul, 1ul}, {"Beta", ""}},
        {"empty", {}, {"", ""}},
        {"only empty entries", {none, none}, {"", ""}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        chain->applySlotOrder({0ul, 2ul}); // every slot full before
        EXPECT_NO_THROW(chain->applySlotOrder(row.order));
        EXPECT_EQ(slotTitles(), row.slots);
        expectConsistent(*chain);
        for (const auto& b : chain->children)
            EXPECT_EQ(b->isVisible(), b->occupiedSlot != -1) << b->description.title;
    }
}

TEST(VeltoChain, TheProductsOrderFillsItsFiveSlots)
{
    VeltoTestProcessor processor;
    FactoryKit<> kit;
    kit.build(processor);
    auto* chain = kit.factory.dependentContainers[VeltoParamEnum::FeedbackEffects].at(0);
    chain->setBounds(0, 0, 1000, 300);
    chain->applySlotOrder({3ul, 0ul, 4ul, 9ul, none});
    std::vector<std::string> titles;
    for (std::size_t s = 0; s < chain->slots.size(); ++s)
    {
        auto* b = chain->slots[s]->getBlock();
        titles.push_back(b != nullptr ? b->description.title : "");
        if (b != nullptr)
        {
            EXPECT_EQ(b->getBounds(), chain->slotBounds[s]);
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Bitcrush", "Distortion", "Frequency Shifter", "High Pass Filter", ""}));
    int shown = 0;
    for (const auto& b : chain->children)
        shown += b->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 4);
}

TEST_F(Chain, ADragSwapsWithTheNearestSlotAndWritesOneStepOnRelease)
{
    const int steps = history().getStepCount();
    auto& alpha = block(0);
    auto& beta = block(1);

    // Kept inside the chain whatever the mouse does.
    drag(alpha, {50, 50}, {{600, -300}});
    EXPECT_EQ(alpha.getBounds(), Rect(100, 0, 100, 100));
    EXPECT_EQ(alpha.occupiedSlot, 1);
    EXPECT_EQ(beta.occupiedSlot, 0);
    EXPECT_EQ(alpha.getExplicitFocusOrder(), 2);
    EXPECT_EQ(beta.getExplicitFocusOrder(), 1);
    expectConsistent(*chain);
    // The first slot change moves the other block at once.
    EXPECT_EQ(beta.getBounds(), Rect(0, 0, 100, 100));

    // Nothing reaches the model before the release.
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, 1ul}));
    EXPECT_EQ(history().getStepCount(), steps);

    release(alpha, {600, -300}, {50, 50}, true);
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{1ul, 0ul}));
    EXPECT_EQ(history().getStepCount(), steps + 1);
    EXPECT_EQ(kit.popups.size(), 0u);
    EXPECT_FALSE(alpha.dragMoved);
}

TEST_F(Chain, NearestCentreWinsAndATieGoesToTheLowerSlot)
{
    // Block centres: 50 + dx. Slot centres at 50 and 150: 100 is halfway.
    struct Row
    {
        float dx;
        int slot;
    };
    for (const Row row : {Row{49, 0}, Row{50, 0}, Row{51, 1}, Row{100, 1}})
    {
        SCOPED_TRACE(row.dx);
        chain->applySlotOrder({0ul, 1ul});
        drag(block(0), {10, 10}, {{10 + row.dx, 10}});
        EXPECT_EQ(block(0).occupiedSlot, row.slot);
        EXPECT_EQ(block(1).occupiedSlot, row.slot == 0 ? 1 : 0);
        release(block(0), {10 + row.dx, 10}, {10, 10}, true);
    }
}

TEST_F(Chain, TheDraggedBlockLandsWhenTheValueReturnsAndUndoRestoresTheOrder)
{
    auto& alpha = block(0);
    drag(alpha, {50, 50}, {{120, 50}});
    release(alpha, {120, 50}, {50, 50}, true);
    // Still where the mouse left it.
    EXPECT_EQ(alpha.getBounds(), Rect(70, 0, 100, 100));

    chain->applySlotOrder(orderOf(processor, UiOrder));
    EXPECT_EQ(alpha.getBounds(), Rect(100, 0, 100, 100));
    EXPECT_EQ(block(1).getBounds(), Rect(0, 0, 100, 100));

    processor.undo();
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, 1ul}));
    chain->applySlotOrder(orderOf(processor, UiOrder));
    EXPECT_EQ(slotTitles(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(alpha.getBounds(), Rect(0, 0, 100, 100));
}

TEST_F(Chain, ADragBackOntoItsOwnSlotStillMakesItsStep)
{
    const int steps = history().getStepCount();
    auto& alpha = block(0);
    drag(alpha, {50, 50}, {{150, 50}, {55, 50}});
    EXPECT_EQ(alpha.occupiedSlot, 0);
    EXPECT_EQ(history().getStepCount(), steps);
    release(alpha, {55, 50}, {50, 50}, true);
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, 1ul}));
    EXPECT_EQ(history().getStepCount(), steps + 1);
}

TEST_F(Chain, AClickWithoutDragOpensTheBlockMenuOnce)
{
    auto& alpha = block(0);
    const int steps = history().getStepCount();
    for (int click = 1; click <= 3; ++click)
    {
        alpha.mouseDown(dragEvent(*chain, alpha, {50, 50}, {50, 50}, false));
        alpha.mouseUp(dragEvent(*chain, alpha, {50, 50}, {50, 50}, false));
    }
    // Open, closed by the second click, open again.
    ASSERT_EQ(kit.popups.size(), 2u);
    EXPECT_EQ(kit.popups[0], &alpha.blockSelector->getComboBox());
    EXPECT_EQ(history().getStepCount(), steps);
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, 1ul}));

    // A right click does nothing.
    const auto right = mouseEvent(alpha, rightButton, {50, 50});
    alpha.mouseDown(right);
    alpha.mouseUp(right);
    EXPECT_EQ(kit.popups.size(), 2u);
}

TEST_F(Chain, NoneInABlocksDropdownEmptiesItsSlot)
{
    const int steps = history().getStepCount();
    pick(*block(0).blockSelector, 1);
    EXPECT_EQ(block(0).occupiedSlot, -1);
    EXPECT_EQ(chain->slots[0]->getBlock(), nullptr);
    EXPECT_TRUE(chain->slots[0]->getDropdown().isEnabled());
    EXPECT_EQ(chain->slots[0]->getColour(), juce::Colours::transparentBlack);
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{none, 1ul}));
    EXPECT_EQ(history().getStepCount(), steps + 1);
    expectConsistent(*chain);
}

TEST_F(Chain, AnOutsideBlockTakesTheSlotSwitchedOnWithTheHandOver)
{
    setValue(UiGammaOn, 0.0f);
    const int steps = history().getStepCount();
    // Alpha's list: Gamma is item 4.
    pick(*block(0).blockSelector, 4);
    EXPECT_EQ(block(2).occupiedSlot, 0);
    EXPECT_EQ(block(0).occupiedSlot, -1);
    EXPECT_EQ(valueOf(UiGammaOn), 1.0f);
    EXPECT_EQ(valueOf(UiAlphaOn), 0.0f); // Gamma's state before
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{2ul, 1ul}));
    // The switches and the order are one step.
    EXPECT_EQ(history().getStepCount(), steps + 1);
    expectConsistent(*chain);

    processor.undo();
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, 1ul}));
    EXPECT_EQ(valueOf(UiGammaOn), 0.0f);
    EXPECT_EQ(valueOf(UiAlphaOn), 1.0f);
}

TEST_F(Chain, PickingTheBlockItselfSwitchesItOnAndWritesNoOrder)
{
    setValue(UiAlphaOn, 0.0f);
    pick(*block(0).blockSelector, 2);
    EXPECT_EQ(valueOf(UiAlphaOn), 1.0f);
    EXPECT_EQ(block(0).occupiedSlot, 0);
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, 1ul}));
}

TEST_F(Chain, AnEmptySlotsDropdownLoadsABlockSwitchedOn)
{
    chain->applySlotOrder({0ul, none});
    EXPECT_FALSE(chain->slots[0]->getDropdown().isEnabled());
    EXPECT_TRUE(chain->slots[1]->getDropdown().isEnabled());

    setValue(UiGammaOn, 0.0f);
    const int steps = history().getStepCount();
    pick(chain->slots[1]->getDropdown(), 4);
    EXPECT_EQ(block(2).occupiedSlot, 1);
    EXPECT_EQ(block(2).getExplicitFocusOrder(), chain->slots[1]->getExplicitFocusOrder());
    EXPECT_EQ(valueOf(UiGammaOn), 1.0f);
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, 2ul}));
    EXPECT_EQ(history().getStepCount(), steps + 1);
    expectConsistent(*chain);

    // "- None -" in a slot's list empties it.
    pick(chain->slots[1]->getDropdown(), 1);
    EXPECT_EQ(block(2).occupiedSlot, -1);
    EXPECT_EQ(orderOf(processor, UiOrder), (Order{0ul, none}));
}

TEST_F(Chain, MenusOpenFromStripsAndSlotsDrawWithTheirBlocksColourAndHover)
{
    // The recording skin's section title is 18 pixels high and the margin 2: the label ends at y 18.
    auto& alpha = block(0);
    EXPECT_EQ(alpha.titleLabel->getBounds(), Rect(2, 2, 96, 16));
    EXPECT_EQ(alpha.blockSelector->getBounds(), Rect(0, 18, 100, 2));
    EXPECT_EQ(chain->slots[1]->getDropdown().getBounds(), Rect(0, 0, 100, 1));

    auto& slot = *chain->slots[0];
    slot.mouseEnter(mouseEvent(slot, {}));
    kit.skin.reset();
    slot.createComponentSnapshot(slot.getLocalBounds());
    ASSERT_EQ(kit.skin.slot.count, 1);
    EXPECT_EQ(kit.skin.slot.last.bounds, juce::Rectangle<float>(0, 0, 100, 100));
    EXPECT_EQ(kit.skin.slot.last.colour, alpha.colour);
    EXPECT_EQ(kit.skin.slot.last.hover, 1.0f);

    slot.mouseExit(mouseEvent(slot, {}));
    chain->applySlotOrder({none, 1ul});
    kit.skin.reset();
    slot.createComponentSnapshot(slot.getLocalBounds());
    EXPECT_EQ(kit.skin.slot.last.colour, juce::Colours::transparentBlack);
    EXPECT_EQ(kit.skin.slot.last.hover, 0.0f);
}

TEST_F(Chain, ASlotMenuOpensOnALeftRelease)
{
    auto& slot = *chain->slots[1];
    slot.mouseUp(mouseEvent(slot, rightButton));
    EXPECT_TRUE(kit.popups.empty());
    slot.mouseUp(mouseEvent(slot, leftButton));
    ASSERT_EQ(kit.popups.size(), 1u);
    EXPECT_EQ(kit.popups[0], &slot.getDropdown().getComboBox());
}
} // namespace
} // namespace Korvel::UI
