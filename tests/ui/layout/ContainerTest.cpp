/*
 * Exercises the layout tree that designs are written in: containers hold lines, lines hold
 * containers, and builder calls append to them while keeping weight sums, directions, colours and
 * control tags in step. The tests build small trees, then read the plain fields back. Control tags
 * live outside the tree in a ControlTypeHelper and are referred to by index, so copying a
 * container never copies its tag. Colours flow downwards, either when lines are added to something
 * coloured or when onColorChanged is called after the colour was assigned.
 */
#include "ui/layout/Container.h"
#include "ui/layout/Box.h"
#include "ui/layout/Colors.h"
#include "ui/layout/ControlType.h"
#include "ui/layout/ControlTypeHelper.h"
#include "ui/layout/Draggable.h"
#include "ui/layout/Page.h"
#include "ui/layout/Placeholder.h"
#include "ui/layout/Section.h"

#include <gtest/gtest.h>

using namespace Korvel;
using namespace Korvel::UI;

namespace
{
// `counted` decides whether the weight enters the sum of the line the container is put in; the
// weight itself is stored either way.
Container weighted(float weight, bool counted = true)
{
    Container c;
    c.weight = weight;
    c.hasWeight = counted;
    return c;
}

Container titled(const std::string& title)
{
    Container c;
    c.title = title;
    return c;
}
} // namespace

TEST(LayoutContainer, DefaultsAndKinds)
{
    const Container c;
    EXPECT_EQ(c.weight, 1.0f);
    EXPECT_TRUE(c.hasWeight);
    EXPECT_TRUE(c.marginLeft && c.marginRight && c.marginTop && c.marginBottom);
    EXPECT_EQ(c.childWeightSum, 0.0f);
    EXPECT_TRUE(c.showTitle);
    EXPECT_FALSE(c.titleHiddenInPaths || c.hiddenInPaths);
    EXPECT_FALSE(c.color.isSet);
    // An unset colour still converts to opaque black, the same value as Colors::black. Code that
    // must tell the two apart has to look at isSet, not at the number.
    EXPECT_EQ(c.color.argb(), 0xFF000000u);
    EXPECT_FALSE(c.activationConditions.isUsed || c.visibilityConditions.isUsed);
    EXPECT_EQ(c.direction, Container::Columns);
    EXPECT_EQ(c.kind, Container::KindPlain);
    EXPECT_FALSE(c.controlTypeIndex || c.pageSelectorIndex || c.slotParameter || c.slotIndex ||
                 c.alternativeParameter || c.activationParameter);

    // The kinds are compared with bare numbers, so renumbering the enumeration fails here even if
    // its names stay the same.
    EXPECT_EQ(Page().kind, 0);
    EXPECT_EQ(Section().kind, 1);
    EXPECT_EQ(Draggable().kind, 2);
    EXPECT_EQ(Box().kind, 3);
    EXPECT_EQ(Placeholder().kind, 5);

    // A builder keeps the subclass's kind; a control makes the container plain.
    EXPECT_EQ(Section().withRow({Container()}).kind, Container::KindSection);
    ControlTypeHelper tags;
    EXPECT_EQ(Section().withControl<ControlType::Knob>(&tags, 0ul).kind, Container::KindPlain);
}

TEST(LayoutContainer, RowCountsOnlyWeightedChildren)
{
    // Weights 1, 2 and 1 add up to 4. The last child has weight 1 too, but with hasWeight false it
    // is stored in the line without raising the sum to 5.
    const Container c = Container().withRow({weighted(1), weighted(2), weighted(1), weighted(1, false)});

    EXPECT_EQ(c.direction, Container::Rows);
    ASSERT_EQ(c.lines.size(), 1u);
    const auto& line = c.lines[0];
    EXPECT_EQ(line.containers.size(), 4u);
    // The uncounted fourth child still gets weight / sum = a quarter, past the end of the line.
    EXPECT_EQ(line.childWeightSum, 4.0f);
    EXPECT_EQ(line.weight, 1.0f);
    EXPECT_TRUE(line.hasWeight);
    EXPECT_TRUE(line.marginLeft && line.marginRight && line.marginTop && line.marginBottom);
    EXPECT_EQ(line.direction, Container::Columns);
    EXPECT_FALSE(line.color.isSet);
    // The container sums the weights of its lines, not those of the children inside them: one line
    // of weight 1 gives 1, although that line's own sum is 4.
    EXPECT_EQ(c.childWeightSum, 1.0f);
}

TEST(LayoutContainer, BuildersAppendLines)
{
    Container twice = Container().withRow({weighted(1)});
    // The result is assigned back to the same container. The new line joins the existing one, and
    // the child's weight of 3 counts towards its own line only.
    twice = twice.withRow({weighted(3)});
    EXPECT_EQ(twice.lines.size(), 2u);
    EXPECT_EQ(twice.childWeightSum, 2.0f); // two lines of weight 1: half the height each

    const Container column = Container().withColumn({weighted(1), weighted(0.5f)});
    EXPECT_EQ(column.direction, Container::Columns);
    EXPECT_EQ(column.lines[0].childWeightSum, 1.5f);

    Container::Line heavy;
    heavy.weight = 1.5f;
    Container::Line uncounted;
    uncounted.weight = 4.0f;
    uncounted.hasWeight = false;
    Container rows = Container().withColumn({weighted(1)});
    // heavy.with() fills the line's containers and keeps the line's own weight. The container's
    // sum is then 1 for the line already there plus 1.5 for `heavy`; the 4 of `uncounted` stays
    // out, which gives 2.5.
    rows = rows.withRows({heavy.with({weighted(2)}), uncounted});
    // withRows sets the direction for the whole container, so the line that withColumn added
    // earlier is now laid out as a row as well.
    EXPECT_EQ(rows.direction, Container::Rows);
    EXPECT_EQ(rows.lines.size(), 3u); // lines already there stay
    EXPECT_EQ(rows.childWeightSum, 2.5f);
    EXPECT_EQ(rows.lines[1].weight, 1.5f);
    EXPECT_EQ(rows.lines[1].childWeightSum, 2.0f);

    Container explicitLines;
    // initWithLines takes the direction as an argument instead of implying it by its name, as
    // withRow and withColumn do.
    explicitLines.initWithLines({heavy}, Container::Columns);
    EXPECT_EQ(explicitLines.direction, Container::Columns);
    EXPECT_EQ(explicitLines.childWeightSum, 1.5f);
}

TEST(LayoutContainer, ControlsShareTagsByIndex)
{
    ControlTypeHelper tags;

    Container knob = Container().withControl<ControlType::Knob>(&tags, 5ul);
    // With a single parameter, a repeated call extends the existing map by the next slot: 5 stays
    // in slot 0 and 9 goes into slot 1. The control type is already in the helper, so its index 0
    // is reused.
    knob = knob.withControl<ControlType::Knob>(&tags, 9ul);
    ASSERT_EQ(tags.controlTypes.size(), 1u); // the second call makes no tag
    EXPECT_EQ(tags.controlTypeCount, 1u);
    EXPECT_EQ(knob.controlTypeIndex, 0ul);
    ASSERT_EQ(knob.parameterMaps.size(), 1u);
    const Container::ParameterMap twoSlots{{0ul, 5ul}, {1ul, 9ul}};
    EXPECT_EQ(knob.parameterMaps[0], twoSlots);

    Container filter = Container().withControl<ControlType::Filter>(&tags, {{0ul, 2ul}, {1ul, 3ul}});
    // With a whole map, a repeated call appends another group instead of extending the first one.
    // Slot numbers start at 0 again in the new group, so parameter 4 is found in group 1 at slot
    // 0.
    filter = filter.withControl<ControlType::Filter>(&tags, {{0ul, 4ul}, {1ul, 5ul}});
    EXPECT_EQ(tags.controlTypeCount, 2u);
    EXPECT_EQ(filter.controlTypeIndex, 1ul);
    ASSERT_EQ(filter.parameterMaps.size(), 2u);
    EXPECT_EQ(filter.parameterMaps[1].at(0ul), 4ul);
    filter.addSingleParameter(6ul); // fills the next slot of the last group
    EXPECT_EQ(filter.parameterMaps[1].at(2ul), 6ul);

    // An empty parameter still takes up slot 0. The entry exists without a value; if it were left
    // out, at(0) below would throw.
    const Container slider =
        Container().withControl<ControlType::VerticalSlider>(&tags, Nullable<unsigned long>());
    EXPECT_EQ(slider.controlTypeIndex, 2ul);
    EXPECT_FALSE(slider.parameterMaps[0].at(0ul).has_value());

    // Tags are stored in the order their types were first used, so the position in controlTypes is
    // the controlTypeIndex the containers carry.
    EXPECT_NE(dynamic_cast<ControlType::Knob*>(tags.controlTypes[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<ControlType::Filter*>(tags.controlTypes[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<ControlType::VerticalSlider*>(tags.controlTypes[2].get()), nullptr);
}

TEST(LayoutContainer, CopiesAreDeep)
{
    ControlTypeHelper tags;
    Container inner = Container().withControl<ControlType::Knob>(&tags, 1ul);
    inner.alternatives.push_back(titled("alt"));
    inner = inner.withActivationCondition({3ul, ParameterCondition::Equal, 1.0f, {}});
    Page page = Page();
    page.pages.push_back(titled("p"));
    const Container original = Container().withRow({inner, page});

    Container copy = original;
    // This reference must stay valid until the end of the test. The pop_back below removes the
    // last element of the vector, which leaves references to element 0 intact.
    auto& copiedInner = copy.lines[0].containers[0];
    // One change is made at each nested place: a parameter map, an alternative, a condition's
    // values, a page and the list of containers. A shared vector at one of these places would show
    // up in `original`.
    copiedInner.parameterMaps[0][0ul] = 7ul;
    copiedInner.alternatives[0].title = "changed";
    copiedInner.activationConditions.conditions[0].values.push_back(2.0f);
    copy.lines[0].containers[1].pages[0].title = "changed";
    copy.lines[0].containers.pop_back();

    const auto& originalInner = original.lines[0].containers[0];
    EXPECT_EQ(originalInner.parameterMaps[0].at(0ul), 1ul);
    EXPECT_EQ(originalInner.alternatives[0].title, "alt");
    EXPECT_TRUE(originalInner.activationConditions.conditions[0].values.empty());
    ASSERT_EQ(original.lines[0].containers.size(), 2u);
    EXPECT_EQ(original.lines[0].containers[1].pages[0].title, "p");
    EXPECT_EQ(copiedInner.controlTypeIndex, originalInner.controlTypeIndex); // the tag is shared
    EXPECT_EQ(tags.controlTypes.size(), 1u);
}

// A design is built from nested temporaries: a move, and a builder called on a temporary, take the subtree
// and the conditions along instead of copying them (a vector is left empty by a move, never by a copy).
TEST(LayoutContainer, MovesAndBuildersOnTemporariesTakeTheSubtreeAlong)
{
    // Makes a container with something in each of the places a move has to carry: one line, one
    // alternative, one visibility condition on parameter 2 and one activation condition on
    // parameter 1.
    auto conditioned = []
    {
        Container c = Container().withRow({titled("child")});
        c.alternatives.push_back(titled("alt"));
        c.visibilityConditions.conditions.push_back({2ul, ParameterCondition::Greater, 0.5f, {}});
        return c.withActivationCondition({1ul, ParameterCondition::Equal, 1.0f, {}});
    };
    // The emptiness of `from` tells a move from a copy, and the contents of `to` show that nothing
    // was lost on the way. ASSERT_FALSE guards the index that follows; a failure there leaves just
    // this lambda, not the test.
    auto expectTaken = [](const Container& from, const Container& to)
    {
        EXPECT_TRUE(from.lines.empty());
        EXPECT_TRUE(from.alternatives.empty());
        EXPECT_TRUE(from.activationConditions.conditions.empty());
        EXPECT_TRUE(from.visibilityConditions.conditions.empty());
        ASSERT_FALSE(to.lines.empty());
        EXPECT_EQ(to.lines[0].containers.at(0).title, "child");
        EXPECT_EQ(to.alternatives.at(0).title, "alt");
        EXPECT_EQ(to.activationConditions.conditions.at(0).parameter, 1ul);
        EXPECT_EQ(to.visibilityConditions.conditions.at(0).parameter, 2ul);
    };

    Container source = conditioned();
    const Container moved = std::move(source);
    // `source` is read after the move on purpose: its emptied vectors are what the check is about.
    expectTaken(source, moved);

    Container assigned;
    // Assigning a new value makes the moved-from container usable again, so the next check starts
    // with a full subtree.
    source = conditioned();
    assigned = std::move(source);
    expectTaken(source, assigned);

    source = conditioned();
    // std::move selects the builder for temporaries. The old line stays at index 0, where
    // expectTaken looks for "child", and "second" follows it as the other of the two lines.
    const Container row = std::move(source).withRow({titled("second")});
    expectTaken(source, row);
    EXPECT_EQ(row.lines.size(), 2u);

    source = conditioned();
    // expectTaken does not fit here, because this builder replaces the activation conditions: the
    // result holds parameter 4 where the lambda would expect 1. The lines and visibility
    // conditions are therefore checked one by one.
    const Container condition =
        std::move(source).withActivationCondition({4ul, ParameterCondition::Less, 0.0f, {}});
    EXPECT_TRUE(source.lines.empty());
    EXPECT_TRUE(source.visibilityConditions.conditions.empty());
    EXPECT_EQ(condition.activationConditions.conditions.at(0).parameter, 4ul);

    // Called on a named container, a builder still leaves it whole and returns a copy.
    Container named = conditioned();
    const Container copy = named.withColumn({titled("third")});
    // The builder changes the named container too: conditioned() gives it one line, and withColumn
    // adds the second to it before the copy is returned.
    EXPECT_EQ(named.lines.size(), 2u);
    EXPECT_EQ(copy.lines.size(), 2u);
    EXPECT_EQ(named.visibilityConditions.conditions.size(), 1u);
}

TEST(LayoutContainer, ActivationConditionReplacesTheSet)
{
    Container c;
    // The set is first filled with an Or operation, a nested set and a condition on parameter 9,
    // so that anything left over from before the call would be seen.
    c.activationConditions.operation = ParameterConditionSet::Or;
    c.activationConditions.conditionSets.emplace_back();
    c.activationConditions.conditions.push_back({9ul, ParameterCondition::Less, 0.5f, {}});

    const Container result = c.withActivationCondition({1ul, ParameterCondition::Equal, 1.0f, {}});
    // The loop checks both objects, since the call changes `c` itself and returns a copy. The cast
    // gives both list entries the same pointer type, without which the type of the list could not
    // be deduced.
    for (const Container* x : {static_cast<const Container*>(&c), &result})
    {
        const auto& set = x->activationConditions;
        EXPECT_TRUE(set.isUsed);
        EXPECT_EQ(set.operation, ParameterConditionSet::And);
        EXPECT_TRUE(set.conditionSets.empty());
        ASSERT_EQ(set.conditions.size(), 1u);
        EXPECT_EQ(set.conditions[0].parameter, 1ul);
        EXPECT_EQ(set.conditions[0].type, ParameterCondition::Equal);
        EXPECT_EQ(set.conditions[0].value, 1.0f);
    }
    EXPECT_FALSE(result.visibilityConditions.isUsed);
}

TEST(LayoutContainer, ColourReachesUncolouredDescendantsOnly)
{
    Container ownColour = titled("own").withRow({titled("under own")});
    // The colour is assigned after withRow. Set before it, red would have been handed to "under
    // own", and the checks at the end for an uncoloured grandchild would fail.
    ownColour.color = Colors::red;
    Container withAlternative = titled("knob");
    withAlternative.alternatives.push_back(titled("alternative"));
    Container pageA = Page();
    pageA.title = "a";
    pageA = pageA.withRow({titled("on page")});

    Container section = Section();
    section.pages.push_back(pageA);
    section = section.withRow({withAlternative, ownColour});
    section.color = Colors::green;
    // Assigning `color` changes just that field. Children that are already in place learn of it
    // through this call, which has to come after the pages and rows were added.
    section.onColorChanged(section.color);

    EXPECT_EQ(section.pages[0].color.argb(), Colors::green.argb());
    EXPECT_TRUE(section.pages[0].color.isSet);
    EXPECT_EQ(section.pages[0].lines[0].containers[0].color.argb(), Colors::green.argb());
    const auto& line = section.lines[0];
    EXPECT_EQ(line.color.argb(), Colors::green.argb());
    EXPECT_EQ(line.containers[0].color.argb(), Colors::green.argb());
    // The alternative is reached through the container it belongs to, so a knob and its
    // replacement have the same colour.
    EXPECT_EQ(line.containers[0].alternatives[0].color.argb(), Colors::green.argb());
    EXPECT_EQ(line.containers[1].color.argb(), Colors::red.argb());
    // Below a child with its own colour nothing changes, not even an uncoloured grandchild.
    EXPECT_FALSE(line.containers[1].lines[0].color.isSet);
    EXPECT_FALSE(line.containers[1].lines[0].containers[0].color.isSet);
}

TEST(LayoutContainer, LinesAddedToAColouredContainerTakeItsColour)
{
    Container::Line blueLine;
    blueLine.color = Colors::blue;
    // A line colours the containers it is given in the same way a container does, without a call
    // to onColorChanged.
    const Container::Line line = blueLine.with({titled("x"), titled("y")});
    EXPECT_EQ(line.containers[0].color.argb(), Colors::blue.argb());
    EXPECT_TRUE(line.containers[1].color.isSet);

    Container::Line nested;
    nested.containers.push_back(titled("deep"));
    Container::Line outer;
    outer.lines.push_back(nested);

    Container coloured;
    coloured.color = Colors::yellow;
    coloured = coloured.withRow({titled("child")});
    // The lines are appended: the row with "child" remains lines[0] and `outer` becomes lines[1].
    // The colour passes through the line nested in `outer` down to "deep", which was uncoloured
    // when it was put there.
    coloured.initWithLines({outer}, Container::Rows);
    EXPECT_EQ(coloured.lines[0].containers[0].color.argb(), Colors::yellow.argb());
    EXPECT_EQ(coloured.lines[1].lines[0].containers[0].color.argb(), Colors::yellow.argb());
}

TEST(LayoutColor, PaletteAndConversion)
{
    // Pins the palette value by value, so a changed colour has to be changed here as well.
    struct Row
    {
        Color colour;
        std::uint32_t argb;
    };
    const Row rows[] = {
        {Colors::blue, 0xFF00B8F8},      {Colors::orange, 0xFFFFA600},   {Colors::yellow, 0xFFFFCC00},
        {Colors::green, 0xFF54BD61},     {Colors::red, 0xFFFF6759},      {Colors::mauve, 0xFF977BE4},
        {Colors::white, 0xFFEEE2DF},     {Colors::black, 0xFF000000},    {Colors::text, 0xFFF8F8F8},
        {Colors::lightGrey, 0xFF5C5C5C}, {Colors::darkGrey, 0xFF2E2E2E}, {Colors::background, 0xFF1D1D1D},
    };
    for (const auto& row : rows)
    {
        EXPECT_TRUE(row.colour.isSet);
        EXPECT_EQ(row.colour.argb(), row.argb);
    }
    EXPECT_FALSE(Color().isSet);
    // The members are given as red, green, blue, alpha, while argb() puts alpha in the top byte:
    // 12, 34, 56, 78 becomes 78123456. The outer parentheses keep the macro from splitting the
    // braces at their commas.
    EXPECT_EQ((Color{0x12, 0x34, 0x56, 0x78, true}).argb(), 0x78123456u);
}
