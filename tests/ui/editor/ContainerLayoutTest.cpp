/*
 * Checks where the nodes built by the factory put their parts, in whole pixels: children that
 * share lines by weight, the bands for title, page selector and content, and the slots of a
 * reorderable row. The helpers describe small designs, mostly without title and margins, so that
 * the expected rectangles follow from the weights. The table tests keep a function that makes each
 * design and build it with a kit of its own, so no row sees another's state. A node is built first
 * and sized afterwards; its size is what the children's rectangles are worked out from.
 */
#include "ui/editor/TreeKit.h"
#include "ui/layout/Box.h"
#include "ui/layout/Draggable.h"
#include "ui/layout/Page.h"
#include "ui/layout/Placeholder.h"
#include "ui/layout/Section.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Korvel::UI
{
namespace
{
using Test::FactoryKit;
using Rect = juce::Rectangle<int>;

// With no title and no margins the content covers the whole node, so a child's rectangle depends
// on nothing but weights and the node's size.
Container bare(Container c)
{
    c.showTitle = false;
    c.marginLeft = c.marginRight = c.marginTop = c.marginBottom = false;
    return c;
}

// The weight and the flag are set apart from each other: box(2, false) carries a 2 that must not
// count towards its line's total.
Container box(float weight, bool hasWeight = true)
{
    Container c = bare(Box());
    c.weight = weight;
    c.hasWeight = hasWeight;
    return c;
}

// Like box, but for a whole line: with hasWeight false the line's own weight stays out of the
// container's total.
Container::Line line(float weight, std::vector<Container> children, bool hasWeight = true)
{
    Container::Line l;
    l.weight = weight;
    l.hasWeight = hasWeight;
    return l.with(std::move(children));
}

// Follows the order of node.children, where an alternative comes right after the container it
// replaces. Each rectangle is relative to the child's parent, not to the node's origin on screen.
std::vector<Rect> childBounds(const UIContainer& node)
{
    std::vector<Rect> bounds;
    for (const auto& child : node.children)
        bounds.push_back(child->getBounds());
    return bounds;
}

// A child gets its weight's part of the line: 400 pixels over weights 1, 2, 1 give 100, 200 and
// 100. Halves go to the even neighbour, so two equal children get 2 pixels each in a width of 5,
// leaving one free, and also 2 each in a width of 3, reaching one past the edge.
TEST(ContainerLayout, ChildrenShareTheirLinesByWeight)
{
    struct Row
    {
        std::string name;
        std::function<Container()> design;
        Rect rootBounds;
        std::vector<Rect> children;
    };
    const std::vector<Row> rows{
        {"a row of 1, 2, 1", [] { return bare(Container()).withRow({box(1), box(2), box(1)}); },
         {0, 0, 400, 50},
         {{0, 0, 100, 50}, {100, 0, 200, 50}, {300, 0, 100, 50}}},
        {"a placeholder leaves its share empty",
         []
         {
             // The gap counts in the total of 3 but makes no node: 300 pixels give shares of 100,
             // and only two rectangles are expected, at 0 and 200.
             Container gap = Placeholder();
             return bare(Container()).withRow({box(1), gap, box(1)});
         },
         {0, 0, 300, 30},
         {{0, 0, 100, 30}, {200, 0, 100, 30}}},
        {"column lines of 1.9 and 5.0",
         []
         {
             // The total is 6.9, so 690 pixels give 100 per unit: 190 for the first column and 500
             // for the second.
             Container c = bare(Container());
             c.initWithLines({line(1.9f, {box(1)}), line(5.0f, {box(1)})}, Container::Columns);
             return c;
         },
         {0, 0, 690, 100},
         {{0, 0, 190, 100}, {190, 0, 500, 100}}},
        {"row lines stack top to bottom",
         [] { return bare(Container()).withRows({line(1, {box(1), box(1)}), line(3, {box(1)})}); },
         {0, 0, 200, 400},
         {{0, 0, 100, 100}, {100, 0, 100, 100}, {0, 100, 200, 300}}},
        {"a sub-line takes the rest of the area",
         []
         {
             // The outer line's own box is expected to fill 100 x 200, and the sub-line's two
             // boxes to split that same area into halves of 50.
             Container::Line outer = line(1, {box(1)});
             outer.direction = Container::Rows;
             outer.lines.push_back(line(1, {box(1), box(1)}));
             Container c = bare(Container());
             c.initWithLines({outer}, Container::Columns);
             return c;
         },
         {0, 0, 100, 200},
         {{0, 0, 100, 200}, {0, 0, 50, 200}, {50, 0, 50, 200}}},
        {"2.5 rounds to 2", [] { return bare(Container()).withRow({box(1), box(1)}); }, {0, 0, 5, 10},
         {{0, 0, 2, 10}, {2, 0, 2, 10}}},
        {"1.5 rounds to 2", [] { return bare(Container()).withRow({box(1), box(1)}); }, {0, 0, 3, 10},
         {{0, 0, 2, 10}, {2, 0, 2, 10}}},
        {"3.5 rounds to 4", [] { return bare(Container()).withRow({box(1), box(1)}); }, {0, 0, 7, 10},
         {{0, 0, 4, 10}, {4, 0, 4, 10}}},
        {"children without weight in a line of total 0",
         [] { return bare(Container()).withRow({box(1, false), box(2, false)}); },
         {0, 0, 100, 100},
         {{}, {}}},
        {"a line without weight in a container of total 0",
         []
         {
             // The only line does not count, so the total is 0 and there is nothing to divide by:
             // the child keeps an empty rectangle.
             Container c = bare(Container());
             c.initWithLines({line(1, {box(1)}, false)}, Container::Rows);
             return c;
         },
         {0, 0, 100, 100},
         {{}}},
        {"an alternative lies on the container it replaces",
         []
         {
             // The alternative adds no weight. The total stays 2, each share is 100, and the
             // alternative gets the rectangle of the container it stands in for.
             Container first = box(1);
             first.alternatives.push_back(box(1));
             return bare(Container()).withRow({first, box(1)});
         },
         {0, 0, 200, 10},
         {{0, 0, 100, 10}, {0, 0, 100, 10}, {100, 0, 100, 10}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        FactoryKit<> kit;
        Container design = row.design();
        const auto node = kit.factory.makeContainer(design, nullptr);
        node->setBounds(row.rootBounds);
        EXPECT_EQ(node->content->getBounds(), row.rootBounds.withZeroOrigin());
        EXPECT_EQ(childBounds(*node), row.children);
    }
}

// Both nodes lie on the same area, so just one of them may show at the start.
TEST(ContainerLayout, AnAlternativeStartsHidden)
{
    FactoryKit<> kit;
    Container first = box(1);
    first.alternatives.push_back(box(1));
    Container design = bare(Container()).withRow({first});
    const auto node = kit.factory.makeContainer(design, nullptr);
    ASSERT_EQ(node->children.size(), 2u);
    EXPECT_TRUE(node->children[0]->isVisible());
    EXPECT_FALSE(node->children[1]->isVisible());
}

// The recording skin's bands: a section title of 18, a control title of 12 and a page selector of 21.6
// pixels; the margin is 2.
TEST(ContainerLayout, TitlePageSelectorAndContentBands)
{
    // An empty rectangle for pageSelector or activation means that the node has no such component.
    struct Row
    {
        std::string name;
        std::function<Container()> design;
        Rect title;
        Rect pageSelector;
        Rect activation;
        Rect content;
    };
    const auto titled = [](Container c)
    {
        c.title = "Title";
        return c;
    };
    // For the plain section, the title band of 18 less the top margin leaves 16 at y 2, and 200
    // less both side margins gives 196. The content starts at 18 + 2 = 20 and ends 2 above the
    // bottom, so it is 78 high.
    const std::vector<Row> rows{
        {"a section", [&] { return titled(Section()).withRow({box(1)}); }, {2, 2, 196, 16}, {}, {},
         {2, 20, 196, 78}},
        {"a plain container takes the control title height",
         [&] { return titled(Container()).withRow({box(1)}); }, {2, 2, 196, 10}, {}, {}, {2, 14, 196, 84}},
        {"without a left margin the content starts at 0, the title does not",
         [&]
         {
             // The content gains the 2 pixels on the left and is 198 wide. The title takes the
             // same width but still starts at 2, so it ends at 200.
             Container c = titled(Section());
             c.marginLeft = false;
             return c.withRow({box(1)});
         },
         {2, 2, 198, 16}, {}, {}, {0, 20, 198, 78}},
        {"pages add the page selector band",
         [&]
         {
             // The selector's 21.6 pixels round to 22 and follow the title band at 18, across the
             // full width. The content comes a margin later, at 42, and ends at 98, which leaves
             // 56.
             Container c = titled(Section());
             c.pages = {Page(), Page()};
             return c;
         },
         {2, 2, 196, 16}, {0, 18, 200, 22}, {}, {2, 42, 196, 56}},
        {"the on/off button sits at the left of the title row",
         [&]
         {
             // The button lies over the left end of the title, whose rectangle is the same as
             // without a button.
             Container c = titled(Section());
             c.activationParameter = 0ul;
             return c.withRow({box(1)});
         },
         {2, 2, 196, 16}, {}, {2, 2, 18, 16}, {2, 20, 196, 78}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        FactoryKit<> kit;
        // The on/off button binds to a host parameter: the fixture's tables are needed.
        Korvel::Test::UiFixtureProcessor processor;
        kit.build(processor);
        Container design = row.design();
        const auto node = kit.factory.makeContainer(design, nullptr);
        node->setBounds(0, 0, 200, 100);
        ASSERT_NE(node->titleLabel, nullptr);
        EXPECT_EQ(node->titleLabel->getBounds(), row.title);
        EXPECT_EQ(node->pageSelector != nullptr ? node->pageSelector->getBounds() : Rect(), row.pageSelector);
        EXPECT_EQ(node->activationButton != nullptr ? node->activationButton->getBounds() : Rect(), row.activation);
        EXPECT_EQ(node->content->getBounds(), row.content);
        // Pages are stacked, so each one has the whole content, hidden or not.
        for (const auto& page : node->pages)
            EXPECT_EQ(page->getBounds(), row.content.withZeroOrigin());
        if (!node->children.empty())
        {
            EXPECT_EQ(node->children[0]->getBounds(), row.content.withZeroOrigin());
        }
    }
}

TEST(ContainerLayout, AControlFillsTheContent)
{
    Korvel::Test::UiFixtureProcessor processor;
    FactoryKit<> kit;
    kit.build(processor);
    kit.root->setBounds(0, 0, 300, 120);
    auto& knob = *kit.root->children[0]->pages[0]->children[0];
    ASSERT_NE(knob.control, nullptr);
    EXPECT_EQ(knob.control->getBounds(), knob.content->getLocalBounds());
    // Without this check, a layout that left both rectangles empty would pass as well.
    EXPECT_FALSE(knob.content->getLocalBounds().isEmpty());
}

// Thirteen blocks, five of them weighted: five slots across the width, in the weighted blocks' design order.
Container slotRow()
{
    std::vector<Container> blocks;
    for (unsigned long id : {3ul, 0ul, 1ul, 4ul, 5ul, 2ul, 6ul, 7ul, 8ul, 9ul, 10ul, 11ul, 12ul})
    {
        Container b = Draggable();
        b.title = "Block " + std::to_string(id);
        b.slotIndex = id;
        // The size is read before the block is added, so the first five in the list have weight:
        // ids 3, 0, 1, 4 and 5.
        b.hasWeight = blocks.size() < 5;
        blocks.push_back(b);
    }
    Container row = bare(Container());
    row.slotParameter = static_cast<unsigned long>(Korvel::Test::UiOrder);
    return row.withRow(blocks);
}

TEST(ContainerLayout, SlotsShareTheWidthAndBlocksWaitForAnOrder)
{
    Korvel::Test::UiFixtureProcessor processor;
    FactoryKit<> kit;
    kit.build(processor);
    Container design = slotRow();
    const auto node = kit.factory.makeContainer(design, nullptr);
    node->setBounds(0, 0, 500, 80);

    ASSERT_EQ(node->slots.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const Rect expected(100 * i, 0, 100, 80);
        EXPECT_EQ(node->slots[static_cast<std::size_t>(i)]->getBounds(), expected);
        // The stored rectangles must agree with the slot components: 500 pixels over five equal
        // weights put slot i at 100 * i.
        EXPECT_EQ(node->slotBounds[static_cast<std::size_t>(i)], expected);
        EXPECT_EQ(node->slots[static_cast<std::size_t>(i)]->getIndex(), i);
    }
    // No order applied yet: no slot holds a block, so no block was placed.
    for (const auto& block : node->children)
        EXPECT_EQ(block->getBounds(), Rect());

    // Sorted by id; the first five stand in the five slots until an order arrives.
    ASSERT_EQ(node->children.size(), 13u);
    // The design starts with id 3, yet children[0] must be id 0. Ids 0 to 4 count as standing in
    // slots, although id 2 has no weight and id 5 has. The focus order starts at 1 because JUCE
    // takes 0 as no explicit order.
    for (std::size_t i = 0; i < node->children.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(node->children[i]->description.slotIndex, Nullable<unsigned long>(i));
        EXPECT_EQ(node->children[i]->occupiedSlot, i < 5 ? static_cast<int>(i) : -1);
        EXPECT_EQ(node->children[i]->getExplicitFocusOrder(), static_cast<int>(i) + 1);
    }
}
} // namespace
} // namespace Korvel::UI
