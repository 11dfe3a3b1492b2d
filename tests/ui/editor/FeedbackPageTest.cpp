/*
 * Checks how the container tree is drawn and how it presents itself to accessibility and keyboard
 * focus, without opening a window. One test renders the product's feedback page to an image with
 * the default skin and measures pixels, while another counts the frame calls that reach a
 * recording skin. The last two read accessibility roles and focus order from the nodes after a
 * slot order has been applied.
 */
#include "dsp/framework/DSPCore.h"
#include "effect/engine/VeltoParamEnum.h"
#include "ui/editor/TreeKit.h"
#include "ui/layout/Colors.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace Korvel::UI
{
namespace
{
using namespace Korvel::Test;

// The brightest pixel (by the mean of its channels) in `area` of `image`.
int brightest(const juce::Image& image, juce::Rectangle<int> area)
{
    // An empty area gives 0, the same as a black one.
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            best = std::max(best, (c.getRed() + c.getGreen() + c.getBlue()) / 3);
        }
    return best;
}

// The product's tree drawn by the default skin at the editor's default size (1200 x 640).
struct DrawnVeltoTree : ::testing::Test
{
    // The factory gets its skin, history and processor before makeContainer, which builds the
    // nodes from them. The popup opener does nothing, so no menu can open during a test.
    DrawnVeltoTree()
    {
        sizes.setSize(10, 640);
        factory.animationClock = &clock;
        factory.popupOpener = [](juce::ComboBox&) {};
        factory.setSkin(&skin);
        factory.setHistoryManager(processor.getCore().getHistoryManager());
        factory.prepare(nullptr, &processor, &processor.getDesign());
        root = factory.makeContainer(processor.getDesign().getStack(), nullptr);
        root->setBounds(0, 0, 1200, 640);
    }

    void setValue(unsigned long parameter, float value)
    {
        // The host side takes normalised values, so the plain value is converted by the
        // parameter's own range first.
        auto* host = processor.getParameterTrees().audioParameters.at(parameter).audioParameter;
        host->setValueNotifyingHost(host->convertTo0to1(value));
    }

    // The tree is declared last and so destroyed first, while the factory, the skin and the
    // processor still exist.
    VeltoTestProcessor processor;
    SizeReferenceComponent sizes;
    DefaultSkin skin{sizes};
    SteppedClock clock;
    ControlFactory factory;
    std::unique_ptr<UIContainer> root;
};

TEST_F(DrawnVeltoTree, FeedbackPageShowsFiveSlotsWithSwitchedOffBlocksFaded)
{
    auto* page = findNode(*root, "Feedback FXs");
    ASSERT_NE(page, nullptr);
    auto* chain = factory.dependentContainers[VeltoParamEnum::FeedbackEffects].at(0);

    // Bitcrush and the frequency shifter on, Distortion and the high-pass filter off, the last slot empty.
    setValue(VeltoParamEnum::BitcrushState, 1.0f);
    setValue(VeltoParamEnum::ShifterFrequencyState, 1.0f);
    // Blocks 3 and 4, which are on, go to the first and third slots, and blocks 0 and 9, which are
    // off, to the second and fourth, so bright and dim titles alternate from left to right.
    chain->applySlotOrder({3ul, 0ul, 4ul, 9ul, Nullable<unsigned long>()});
    // The fixture has no editor, so the test itself evaluates each block's conditions and passes
    // on the result before drawing.
    for (const auto& block : chain->children)
        block->setIsActive(processor.getCore().isConditionMet(block->description.activationConditions));

    page->setVisible(true);
    const auto image = page->createComponentSnapshot(page->getLocalBounds());

    ASSERT_EQ(chain->slots.size(), 5u);
    const auto offset = page->getLocalPoint(chain, juce::Point<int>()); // the chain's origin in the page
    const float width = static_cast<float>(chain->content->getWidth());
    std::vector<int> titleBrightness;
    for (std::size_t s = 0; s < chain->slots.size(); ++s)
    {
        SCOPED_TRACE(s);
        auto& slot = *chain->slots[s];
        // Five equal slots across the chain.
        EXPECT_NEAR(slot.getX(), width * 0.2f * static_cast<float>(s), 1.0f);
        // Slot bounds are relative to the chain's content, so the content's position and the
        // chain's offset are added to get page coordinates, which are also the pixels of the
        // image.
        const auto area = slot.getBoundsInParent() + chain->content->getPosition() + offset;
        if (auto* block = slot.getBlock())
        {
            EXPECT_EQ(block->getBounds(), slot.getBounds());
            // The middle of the title row: the text, without the switch and the grip at its ends.
            auto title = block->titleLabel->getBounds() + area.getPosition();
            // A quarter comes off each end: a title 200 pixels wide is measured from 50 to 150.
            title = title.reduced(title.getWidth() / 4, 0);
            titleBrightness.push_back(brightest(image, title));
        }
    }
    // Four titles for five slots, as the empty slot has no block and adds none; the indices below
    // match the slots because the empty one is last.
    ASSERT_EQ(titleBrightness.size(), 4u);
    // The titles of the blocks that are on are bright, those of the blocks that are off dimmed to 0.4.
    EXPECT_GT(titleBrightness[0], 230);
    // The limits of 200 and 230 leave a gap, so a title that is half faded fails either check.
    EXPECT_LT(titleBrightness[1], 200);
    EXPECT_GT(titleBrightness[2], 230);
    EXPECT_LT(titleBrightness[3], 200);

    // The empty slot is a dark hole.
    const auto empty = chain->slots[4]->getBoundsInParent() + chain->content->getPosition() + offset;
    const auto hole = image.getPixelAt(empty.getX() + empty.getWidth() / 4, empty.getCentreY());
    EXPECT_EQ(hole, juce::Colour(0xFF2E2E2E));

    // Writes the picture to disk when the variable is set. The old file is deleted first because
    // FileOutputStream appends to an existing one.
    if (const char* path = std::getenv("VELTO_SNAPSHOT_DIR"))
    {
        juce::File file(juce::String(path) + "/feedback-fxs.png");
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
}

TEST(ContainerDrawing, SectionsBlocksAndBoxesDrawTheirFramesThroughTheSkin)
{
    struct Row
    {
        std::int32_t kind;
        int sections, draggables, boxes;
    };
    // Each row gives the number of frame calls expected per kind: sections, draggables and boxes
    // each draw their own frame once, while pages and plain containers draw none of the three.
    for (const Row row : {Row{Container::KindSection, 1, 0, 0}, Row{Container::KindDraggable, 0, 1, 0},
                          Row{Container::KindBox, 0, 0, 1}, Row{Container::KindPage, 0, 0, 0},
                          Row{Container::KindPlain, 0, 0, 0}})
    {
        SCOPED_TRACE(row.kind);
        FactoryKit<> kit;
        Container design;
        design.kind = row.kind;
        design.color = Colors::orange;
        const auto node = kit.factory.makeContainer(design, nullptr);
        node->setBounds(0, 0, 120, 60);
        node->setIsActive(false);
        // Clears whatever was recorded while the node was set up, so the counts belong to the
        // snapshot alone.
        kit.skin.reset();
        node->createComponentSnapshot(node->getLocalBounds());
        EXPECT_EQ(kit.skin.section.count, row.sections);
        EXPECT_EQ(kit.skin.draggable.count, row.draggables);
        EXPECT_EQ(kit.skin.box.count, row.boxes);
        for (const auto* calls : {&kit.skin.section, &kit.skin.draggable, &kit.skin.box})
        {
            // With no call there is no recorded colour, activity or area to compare.
            if (calls->count == 0) continue;
            EXPECT_EQ(calls->last.colour, juce::Colour(0xFFFFA600));
            EXPECT_EQ(calls->last.activity, 0.0f);
            EXPECT_EQ(calls->last.bounds, juce::Rectangle<float>(0, 0, 120, 60));
        }
    }
}

TEST(ContainerAccessibility, PagesAndControlNodesAreIgnoredSlotsWhileTheyHoldABlock)
{
    UiFixtureProcessor processor;
    FactoryKit<> kit;
    kit.build(processor);
    auto& main = *kit.root->children[0];
    auto& page = *main.pages[0];
    auto& knob = *page.children[0];

    struct Row
    {
        const char* name;
        UIContainer* node;
        juce::AccessibilityRole role;
    };
    for (const Row& row : {Row{"the root page", kit.root.get(), juce::AccessibilityRole::ignored},
                           Row{"a page", &page, juce::AccessibilityRole::ignored},
                           Row{"a control's node", &knob, juce::AccessibilityRole::ignored},
                           Row{"a section", &main, juce::AccessibilityRole::unspecified}})
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.node->createAccessibilityHandler()->getRole(), row.role);
    }
    EXPECT_EQ(main.getTitle(), "Main");

    auto* chain = kit.factory.dependentContainers[UiOrder].at(0);
    // Block 1 goes into the first slot and the second stays empty, which gives one slot of each
    // sort.
    chain->applySlotOrder({1ul, Nullable<unsigned long>()});
    const auto held = chain->slots[0]->createAccessibilityHandler();
    const auto empty = chain->slots[1]->createAccessibilityHandler();
    // The role stays a group even with a block inside; it is the state that hides the slot, so
    // that a reader meets the block and not its slot too.
    EXPECT_EQ(held->getRole(), juce::AccessibilityRole::group);
    EXPECT_TRUE(held->getCurrentState().isIgnored());
    EXPECT_FALSE(empty->getCurrentState().isIgnored());
}

TEST(ContainerFocus, BlocksFollowTheirSlotsAndContentFollowsTheTitleRow)
{
    VeltoTestProcessor processor;
    FactoryKit<> kit;
    kit.build(processor);
    auto* chain = kit.factory.dependentContainers[VeltoParamEnum::FeedbackEffects].at(0);
    chain->applySlotOrder({3ul, 0ul, 4ul, 9ul, Nullable<unsigned long>()});

    // Slots 1 to 5, placed blocks after their slots, the others out of the order.
    for (std::size_t s = 0; s < chain->slots.size(); ++s)
        EXPECT_EQ(chain->slots[s]->getExplicitFocusOrder(), static_cast<int>(s) + 1);
    for (const auto& block : chain->children)
    {
        SCOPED_TRACE(block->description.title);
        // A block shares its slot's number: in slot index 2 both have 3. JUCE reads 0 as no
        // explicit order, which is why the numbers begin at 1.
        EXPECT_EQ(block->getExplicitFocusOrder(), block->occupiedSlot + 1);
        // Being a focus container keeps the numbers inside a block apart from those of the slots,
        // so a 3 in here doesn't compete with the third slot.
        EXPECT_TRUE(block->isFocusContainer());
        // Selector 1, switch 2, then the block's own content from 3 on.
        ASSERT_FALSE(block->children.empty());
        EXPECT_EQ(block->children[0]->getExplicitFocusOrder(), 3);
    }
}
} // namespace
} // namespace Korvel::UI
