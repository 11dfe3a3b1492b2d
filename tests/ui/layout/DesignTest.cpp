/*
 * Checks the two walks a design makes over its container tree. The first gives containers with
 * pages a running selector number, writes it into the tree and records the page titles. The second
 * collects, for each parameter, the titled and coloured stages that lead to its controls. Both
 * depend on the walking order, so the trees here are small enough to number by hand. The counter
 * lives in the design and runs on between walks, so a caller that wants numbers from 0 resets it
 * first.
 */
#include "ui/layout/Design.h"
#include "ui/layout/Colors.h"
#include "ui/layout/ControlType.h"
#include "ui/layout/Page.h"
#include "ui/layout/Section.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korvel;
using namespace Korvel::UI;

namespace
{
class FixtureDesign : public Design
{
public:
    // The tree is returned by reference, so the numbers written during the walk can be read back
    // from `stack`.
    Container& getStack() override { return stack; }
    PluginSize getPluginSize() const override { return {100, 50, 0.5f, 2.0f}; }

    Container stack = Page();
};

Container paged(const std::string& title, std::vector<Container> pages)
{
    Container c = Section();
    c.title = title;
    // `pages` is taken by value and moved in, which hands a temporary list over without copying
    // its subtrees.
    c.pages = std::move(pages);
    return c;
}

Container page(const std::string& title)
{
    Container c = Page();
    c.title = title;
    return c;
}

// Keeps the stage names and drops the colours, so that a path can be compared with a plain list of
// strings.
std::vector<std::string> names(const std::vector<Design::ParameterPathStage>& path)
{
    std::vector<std::string> out;
    for (const auto& stage : path)
        out.push_back(stage.name);
    return out;
}
} // namespace

TEST(LayoutDesign, NumbersPagedContainersDepthFirst)
{
    FixtureDesign design;
    // Three containers with 3, 1 and 2 pages; the middle one is numbered but the processor makes no
    // selector for a single page.
    const Container three = paged("three", {page("a"), page("b"), page("c")});
    const Container one = paged("one", {page("only")});
    const Container two = paged("two", {page("x"), page("y")});
    // The row puts "three" first, then an untitled column with "one" and "two". Depth first this
    // gives the numbers 0, 1 and 2.
    design.stack = design.stack.withRow({three, Container().withColumn({one, two})});

    Design::PageContainerRecords records;
    design.pageContainerCount = 0ul;
    design.checkPageContainers(&records, design.getStack());

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].first, 0ul);
    EXPECT_EQ(records[0].second, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(records[1].first, 1ul);
    EXPECT_EQ(records[1].second, (std::vector<std::string>{"only"}));
    EXPECT_EQ(records[2].first, 2ul);
    EXPECT_EQ(records[2].second, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(design.pageContainerCount, 3ul);

    const auto& line = design.stack.lines[0];
    EXPECT_EQ(line.containers[0].pageSelectorIndex, 0ul);
    EXPECT_EQ(line.containers[1].lines[0].containers[0].pageSelectorIndex, 1ul);
    EXPECT_EQ(line.containers[1].lines[0].containers[1].pageSelectorIndex, 2ul);
    // The column that merely wraps the two has no pages, so it takes no number and leaves no gap
    // in the sequence.
    EXPECT_FALSE(line.containers[1].pageSelectorIndex.has_value());
}

TEST(LayoutDesign, NumbersAContainerBeforeThePagedContainersInItsPages)
{
    FixtureDesign design;
    Container second = page("second").withRow({paged("inner", {page("1"), page("2")})});
    // The root has pages itself and gets 0 before its pages are entered; "inner" on the second
    // page follows with 1.
    design.stack = paged("root", {page("first"), second});

    // Not reached: pages inside an alternative or a nested line.
    Container withAlternative;
    withAlternative.alternatives.push_back(paged("in alternative", {page("p"), page("q")}));
    Container::Line nested;
    nested.containers.push_back(paged("in nested line", {page("p"), page("q")}));
    Container::Line outer;
    outer.lines.push_back(nested);
    design.stack.pages[0] = design.stack.pages[0].withRow({withAlternative});
    // This appends to the first page, which already has the row with the alternative. Both stand
    // before "inner" in walking order, so if either were numbered, "inner" would no longer get 1.
    design.stack.pages[0].initWithLines({outer}, Container::Rows);

    Design::PageContainerRecords records;
    design.checkPageContainers(&records, design.getStack());

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(design.stack.pageSelectorIndex, 0ul);
    EXPECT_EQ(records[0].second, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(design.stack.pages[1].lines[0].containers[0].pageSelectorIndex, 1ul);
    EXPECT_EQ(records[1].second, (std::vector<std::string>{"1", "2"}));
    EXPECT_FALSE(design.stack.pages[0].lines[0].containers[0].alternatives[0].pageSelectorIndex);

    // Numbering again from 0 gives the same numbers.
    Design::PageContainerRecords again;
    // The first walk left the counter at 2. Without the reset the second walk would hand out 2 and
    // 3, and the records would differ.
    design.pageContainerCount = 0ul;
    design.checkPageContainers(&again, design.getStack());
    EXPECT_EQ(again, records);
}

TEST(LayoutDesign, ParameterPaths)
{
    ControlTypeHelper tags;

    Container knob = Container().withControl<ControlType::Knob>(&tags, 0ul);
    knob.title = "Freq"; // a control's own title is not a stage of its path
    // The alternative controls parameter 1 while the knob controls 0, so the two can be told apart
    // although they share one place in the tree.
    knob.alternatives.push_back(Container().withControl<ControlType::Knob>(&tags, 1ul));
    Container box = Container();
    box.title = "Box";
    box.titleHiddenInPaths = true;
    box = box.withRow({knob});

    Container excluded = Container().withControl<ControlType::Knob>(&tags, 0ul);
    excluded.title = "Hidden";
    excluded.hiddenInPaths = true;
    // The excluded container is also given an on/off parameter, to show that hiding covers this
    // one as well as the control's parameter 0.
    excluded.activationParameter = 3ul;

    Container section = Section();
    section.title = "Filter";
    // The colour is set before withRow, so the box and the knob inside it take green as they are
    // added. The green stages checked below come from here.
    section.color = Colors::green;
    section.activationParameter = 2ul;
    section = section.withRow({box, excluded});

    Container untitledBlue = Container().withControl<ControlType::Knob>(&tags, 0ul);
    Container::Line nested;
    nested.containers.push_back(Container().withControl<ControlType::Knob>(&tags, 4ul));
    Container::Line outer;
    outer.lines.push_back(nested);
    Container other = Container();
    other.title = "Other";
    other = other.withRow({untitledBlue});
    other.initWithLines({outer}, Container::Rows);

    Container root = page("Root pages");
    root.titleHiddenInPaths = true;
    root.pages = {page("P1").withRow({section}), page("P2").withRow({other})};

    // Five entries, for parameters 0 to 4. The table is not enlarged by the walk, so its size has
    // to cover the highest parameter in the tree.
    Design::ParameterPaths paths(5);
    Design::checkParametersPathsInContainer(&paths, &root, {});

    using Names = std::vector<std::string>;
    // Parameter 0 sits on three controls, but the one in the hidden container adds no path, which
    // leaves two.
    ASSERT_EQ(paths[0].size(), 2u);
    auto it = paths[0].begin();
    // "Root pages" and "Box" are missing because their titles are hidden in paths. The last stage
    // belongs to the control itself and has an empty name, even though the knob is titled "Freq".
    EXPECT_EQ(names(*it), (Names{"P1", "Filter", ""}));
    EXPECT_EQ(it->back().colour.argb(), Colors::green.argb());
    EXPECT_EQ((*it)[1].colour.argb(), Colors::green.argb());
    ++it;
    EXPECT_EQ(names(*it), (Names{"P2", "Other", ""}));
    EXPECT_EQ(it->back().colour.argb(), Colors::blue.argb()); // no colour anywhere: blue
    EXPECT_EQ((*it)[0].colour.argb(), Colors::blue.argb());

    ASSERT_EQ(paths[1].size(), 1u); // the alternative stands in the knob's place
    EXPECT_EQ(names(*paths[1].begin()), (Names{"P1", "Filter", ""}));
    ASSERT_EQ(paths[2].size(), 1u); // the on/off button ends in its container's stage
    EXPECT_EQ(names(*paths[2].begin()), (Names{"P1", "Filter"}));
    EXPECT_TRUE(paths[3].empty());  // everything under an excluded container is left out
    ASSERT_EQ(paths[4].size(), 1u); // nested lines are walked and add no stage
    EXPECT_EQ(names(*paths[4].begin()), (Names{"P2", "Other", ""}));

    // Paths that differ only in colour are one path.
    std::set<std::vector<Design::ParameterPathStage>> set;
    // With two equal keys the set keeps the first, so the stage inserted in red remains and the
    // blue one is dropped.
    set.insert({{"A", Colors::red}});
    set.insert({{"A", Colors::blue}});
    EXPECT_EQ(set.size(), 1u);

    // A parameter beyond the table: the design cannot be built.
    Design::ParameterPaths tooSmall(4);
    // Four entries end at parameter 3. The walk reaches parameter 4 in the nested line on the
    // second page and throws there instead of writing past the table.
    EXPECT_THROW(Design::checkParametersPathsInContainer(&tooSmall, &root, {}), std::out_of_range);
}

TEST(LayoutDesign, OwnsItsTags)
{
    FixtureDesign design;
    // The design is passed as the tag helper itself, so the tags of its controls live as long as
    // the design does.
    design.stack = design.stack.withRow({Container().withControl<ControlType::Spectrogram>(&design, 0ul)});
    EXPECT_EQ(design.controlTypeCount, 1u);
    EXPECT_EQ(design.getPluginSize().width, 100);
    EXPECT_EQ(design.pageContainerCount, 0ul);
}
