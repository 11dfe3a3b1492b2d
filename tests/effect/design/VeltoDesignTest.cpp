/*
 * Checks the container tree that VeltoDesign builds for the plugin editor: titles, weights,
 * colours, bound parameters, activation conditions and control types. A recursive walk flattens
 * the tree; the search helpers filter that flat order and return references into it, and the tests
 * then compare fields with tables of expected values. The fixture holds one design and named
 * shortcuts to its main branches, so the tests share the same starting points without sharing
 * state. Two tests go further and run the design's own traversals, one numbering the page
 * selectors and one collecting the path of titles that leads to each parameter.
 */
#include "effect/design/VeltoDesign.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/design/CascadeVisualizer.h"
#include "ui/layout/Colors.h"
#include "ui/layout/ControlType.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using namespace Korvel;
using namespace Korvel::UI;

namespace
{
using Visit = std::function<void(const Container&)>;

// Declared ahead because walk and walkLine call each other: a container holds lines, and a line
// holds containers again.
void walk(const Container& c, const Visit& visit);

// Lines are not containers, so visit is not called for the line itself. The containers of a line
// come before those of its nested lines, which fixes part of the order the search helpers rely on.
void walkLine(const Container::Line& line, const Visit& visit)
{
    for (const auto& child : line.containers)
        walk(child, visit);
    for (const auto& nested : line.lines)
        walkLine(nested, visit);
}

// Every container of the subtree: pages, lines and alternatives included.
void walk(const Container& c, const Visit& visit)
{
    // The container is visited before its descendants. A search that takes the first match
    // therefore returns an outer container before anything inside it, and the starting container
    // itself can match.
    visit(c);
    for (const auto& page : c.pages)
        walk(page, visit);
    for (const auto& line : c.lines)
        walkLine(line, visit);
    // Alternatives come last, so a control is found before the controls that may replace it.
    // Leaving them out would hide parameters such as SyncTime, which sits in an alternative of the
    // FreeTime control.
    for (const auto& alternative : c.alternatives)
        walk(alternative, visit);
}

// Collects the containers accepted by keep, in walk order. The pointers refer into the tree under
// root, so they hold only as long as that tree lives and its vectors are not changed.
std::vector<const Container*> all(const Container& root, const std::function<bool(const Container&)>& keep)
{
    std::vector<const Container*> found;
    walk(root,
         [&](const Container& c)
         {
             if (keep(c)) found.push_back(&c);
         });
    return found;
}

// Looks only at the maps of this one container, not at its children, and not at
// activationParameter, slotParameter or alternativeParameter. A section switched by a parameter
// therefore does not count as bound to it.
bool binds(const Container& c, unsigned long parameter)
{
    for (const auto& map : c.parameterMaps)
        for (const auto& [slot, p] : map)
            if (p == parameter) return true;
    return false;
}

// The first control bound to the parameter, in walk order.
const Container& controlOf(const Container& root, unsigned long parameter)
{
    const auto found = all(root, [&](const Container& c) { return binds(c, parameter); });
    // Throwing avoids calling front() on an empty vector. GoogleTest reports the exception as a
    // failure of the running test, and DestinationSlotsByArithmetic uses it with EXPECT_NO_THROW
    // as a plain existence check.
    if (found.empty()) throw std::runtime_error("no control for parameter " + std::to_string(parameter));
    return *found.front();
}

// Finds the first container with exactly this title, starting with root itself. Titles repeat in
// the tree: "Delay" names a page, a section and an effect block, and "Mix" occurs on both main
// pages, so pass the narrowest root that holds the wanted one.
const Container& titled(const Container& root, const std::string& title)
{
    const auto found = all(root, [&](const Container& c) { return c.title == title; });
    if (found.empty()) throw std::runtime_error("no container titled " + title);
    return *found.front();
}

// Gives the concrete type behind the container's control index, so tests can compare it with
// typeid of a control class.
std::type_index tagOf(const Design& design, const Container& c)
{
    // A missing or out-of-range index yields typeid(void), which equals no control class. The
    // comparison in the test then fails with a readable mismatch instead of reading past the
    // vector.
    if (!c.controlTypeIndex || *c.controlTypeIndex >= design.controlTypes.size()) return typeid(void);
    return typeid(*design.controlTypes[*c.controlTypeIndex]);
}

// Keeps the stage names and drops the colours, so whole paths can be compared with lists of
// strings.
std::vector<std::string> names(const std::vector<Design::ParameterPathStage>& path)
{
    std::vector<std::string> out;
    for (const auto& stage : path)
        out.push_back(stage.name);
    return out;
}

// Expects a used set with one condition and no nested sets. values is a separate list beside the
// single value and is expected to be empty unless the caller passes one.
void expectSingleCondition(const ParameterConditionSet& set, unsigned long parameter, std::int32_t type,
                           float value, std::vector<float> values = {})
{
    EXPECT_TRUE(set.isUsed);
    EXPECT_EQ(set.operation, ParameterConditionSet::And);
    EXPECT_TRUE(set.conditionSets.empty());
    // Guards the conditions[0] accesses below. A failing ASSERT returns from this helper only; the
    // calling test carries on.
    ASSERT_EQ(set.conditions.size(), 1u);
    EXPECT_EQ(set.conditions[0].parameter, parameter);
    EXPECT_EQ(set.conditions[0].type, type);
    EXPECT_EQ(set.conditions[0].value, value);
    EXPECT_EQ(set.conditions[0].values, values);
}

// One past the highest parameter index. The last destination range in DestinationSlotsByArithmetic
// starts at 309 and has 28 entries, so it ends at 336.
constexpr unsigned long kParameterCount = 337;

// GoogleTest creates a new fixture object for each test, so every test starts with a newly built
// design and changes such as resetting pageContainerCount do not leak into another test.
class VeltoDesignTest : public ::testing::Test
{
protected:
    // Must stay the first member: members are initialised in declaration order, and the references
    // below point into this object's tree.
    VeltoDesign design;
    const Container& root = design.getStack();
    // at() throws during fixture construction if the tree lacks this branch, so a changed
    // top-level layout fails clearly instead of leaving a bad reference.
    const Container& mainPages = root.lines.at(0).containers.at(0);
    const Container& modulationPages = root.lines.at(0).containers.at(1);
    const Container& delayPage = mainPages.pages.at(0);
    const Container& effectsPage = mainPages.pages.at(1);
};
} // namespace

// Checks the frame size, the two top-level columns and the four sections of the first page, from
// the outside in.
TEST_F(VeltoDesignTest, FrameAndMainPage)
{
    const auto size = design.getPluginSize();
    EXPECT_EQ(size.width, 1200);
    EXPECT_EQ(size.height, 640);
    EXPECT_EQ(size.minimumScale, 0.5f);
    EXPECT_EQ(size.maximumScale, 2.0f);

    EXPECT_EQ(root.kind, Container::KindPage);
    EXPECT_EQ(root.direction, Container::Columns);
    // The flags are joined with ||, so a single flag that is set fails the check; the message will
    // not say which one.
    EXPECT_FALSE(root.showTitle || root.marginLeft || root.marginRight || root.marginTop ||
                 root.marginBottom);
    ASSERT_EQ(root.lines.size(), 1u);
    ASSERT_EQ(root.lines[0].containers.size(), 2u);
    EXPECT_EQ(mainPages.weight, 1.5f);
    EXPECT_EQ(modulationPages.weight, 1.0f);
    // The sum of the two column weights, 1.5 + 1.0. These values are exact in binary floating
    // point, so plain equality works here.
    EXPECT_EQ(root.lines[0].childWeightSum, 2.5f);
    EXPECT_EQ(mainPages.title, "Velto");
    EXPECT_FALSE(mainPages.marginLeft || mainPages.marginTop); // the copy in the tree lost its margins
    EXPECT_TRUE(mainPages.titleHiddenInPaths);
    EXPECT_EQ(modulationPages.title, "Modulations");
    EXPECT_FALSE(modulationPages.showTitle || modulationPages.marginBottom);

    EXPECT_EQ(delayPage.title, "Delay");
    EXPECT_FALSE(delayPage.marginBottom);
    EXPECT_TRUE(delayPage.marginTop);
    ASSERT_EQ(delayPage.lines.size(), 1u);
    const auto& sections = delayPage.lines[0].containers;
    const std::vector<std::pair<std::string, float>> expected{
        {"Input Gain", 0.6f}, {"Input Filter", 1.9f}, {"Delay", 5.0f}, {"Mix", 1.7f}};
    // Stops the test on a size mismatch, because the loop below indexes sections with positions
    // taken from expected.
    ASSERT_EQ(sections.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(sections[i].title, expected[i].first);
        EXPECT_EQ(sections[i].weight, expected[i].second);
        EXPECT_EQ(sections[i].kind, Container::KindSection);
    }
    // 0.6 + 1.9 + 5.0 + 1.7 = 9.2. The terms are not exact as floats, so the sum may carry
    // rounding error and is compared with a tolerance.
    EXPECT_FLOAT_EQ(delayPage.lines[0].childWeightSum, 9.2f);
    EXPECT_TRUE(sections[0].showTitle && sections[1].showTitle);
    EXPECT_FALSE(sections[2].showTitle || sections[3].showTitle);
}

// Looks up each main page parameter by its first bound control and compares type and labelling,
// then checks the two controls that carry several parameters at once.
TEST_F(VeltoDesignTest, MainPageControls)
{
    struct Row
    {
        unsigned long parameter;
        std::type_index tag;
        std::string title;
        // Independent of title: an empty title with showTitle set means the control is labelled
        // with the parameter's own name, as for Feedback.
        bool showTitle;
    };
    const Row rows[] = {
        {VeltoParamEnum::InputGain, typeid(ControlType::VerticalSlider), "", false},
        {VeltoParamEnum::InputHighPassFrequency, typeid(ControlType::Filter), "", false},
        {VeltoParamEnum::InputLowPassResonance, typeid(ControlType::Filter), "", false},
        {VeltoParamEnum::SyncMode, typeid(ControlType::VerticalRadioButton), "", false},
        {VeltoParamEnum::Inertia, typeid(ControlType::Knob), "", false},
        {VeltoParamEnum::FreeTime, typeid(ControlType::Knob), "", false},
        {VeltoParamEnum::SyncTime, typeid(ControlType::Knob), "", false},
        {VeltoParamEnum::TimeOffset, typeid(ControlType::Knob), "Offset", true},
        {VeltoParamEnum::Freeze, typeid(ControlType::ToggleButton), "", false},
        {VeltoParamEnum::Kill, typeid(ControlType::TriggerButton), "", false},
        {VeltoParamEnum::PingPongMode, typeid(ControlType::VerticalRadioButton), "", false},
        {VeltoParamEnum::PingPongStereo, typeid(ControlType::Knob), "", false},
        {VeltoParamEnum::InterpolationMode, typeid(ControlType::VerticalRadioButton), "", false},
        {VeltoParamEnum::CascadeShifter, typeid(CascadeVisualizer), "", false},
        {VeltoParamEnum::Feedback, typeid(ControlType::VerticalSlider), "", true}, // labelled with its name
        {VeltoParamEnum::DryWet, typeid(ControlType::VerticalSlider), "Dry/Wet", true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.parameter);
        // The first match counts. InputHighPassFrequency is bound by the filter display and by a
        // knob, and the expected Filter type shows that the display comes first in walk order.
        const Container& c = controlOf(delayPage, row.parameter);
        EXPECT_EQ(tagOf(design, c), row.tag);
        EXPECT_EQ(c.title, row.title);
        EXPECT_EQ(c.showTitle, row.showTitle);
        EXPECT_EQ(c.kind, Container::KindPlain);
    }

    // The knobs under the input filter display are titled although the display has no title.
    const auto knobs = all(delayPage, [](const Container& c)
                           { return binds(c, VeltoParamEnum::InputHighPassFrequency) && !c.title.empty(); });
    ASSERT_EQ(knobs.size(), 1u);
    EXPECT_EQ(knobs[0]->title, "Freq");

    const Container& display = controlOf(delayPage, VeltoParamEnum::InputHighPassFrequency);
    // One map per filter band, each with the frequency in slot 0 and the resonance in slot 1. The
    // comparison covers the order of the bands as well as the slots.
    const std::vector<Container::ParameterMap> bands{
        {{0ul, VeltoParamEnum::InputHighPassFrequency}, {1ul, VeltoParamEnum::InputHighPassResonance}},
        {{0ul, VeltoParamEnum::InputLowPassFrequency}, {1ul, VeltoParamEnum::InputLowPassResonance}}};
    EXPECT_EQ(display.parameterMaps, bands);
    const Container& cascade = controlOf(delayPage, VeltoParamEnum::CascadeShifter);
    // A single map with two slots, unlike the filter display above: the shifter and its on/off
    // parameter belong to the same entry.
    const std::vector<Container::ParameterMap> cascadeMap{
        {{0ul, VeltoParamEnum::CascadeShifter}, {1ul, VeltoParamEnum::CascadeShifterOnOff}}};
    EXPECT_EQ(cascade.parameterMaps, cascadeMap);

    // Every parameter of the main page has a control (the two switches as on/off buttons).
    for (unsigned long p = 0; p <= VeltoParamEnum::DryWet; ++p)
    {
        // InputFilterState and PingPongState are activation parameters of their sections, which
        // binds() does not see; ConditionsAndAlternatives checks them. CascadeShifterOnOff is
        // already covered by the cascade map comparison above.
        const bool onOff = p == VeltoParamEnum::InputFilterState || p == VeltoParamEnum::PingPongState ||
                           p == VeltoParamEnum::CascadeShifterOnOff;
        EXPECT_TRUE(onOff || !all(delayPage, [&](const Container& c) { return binds(c, p); }).empty()) << p;
    }
}

// Checks the slot row with its thirteen effect blocks against a table, then a few blocks in
// detail, and last the mix column beside the row.
TEST_F(VeltoDesignTest, EffectBlocks)
{
    ASSERT_EQ(effectsPage.lines.size(), 1u);
    const auto& pageLine = effectsPage.lines[0];
    EXPECT_EQ(effectsPage.title, "Feedback FXs");
    EXPECT_FALSE(effectsPage.marginBottom);
    ASSERT_EQ(pageLine.containers.size(), 2u);
    // 7.5 for the slot row plus 1.7 for the mix column. The Delay page has the same total, with
    // 0.6 + 1.9 + 5.0 = 7.5 before its mix section, so the mix takes the same share of the width
    // on both pages.
    EXPECT_FLOAT_EQ(pageLine.childWeightSum, 9.2f);

    const Container& slots = pageLine.containers[0];
    // The effect order parameter is attached to the slot row itself and not to a control map,
    // which is why ParameterPaths expects no path for it.
    EXPECT_EQ(slots.slotParameter, static_cast<unsigned long>(VeltoParamEnum::FeedbackEffects));
    EXPECT_EQ(slots.weight, 7.5f);
    EXPECT_EQ(slots.direction, Container::Rows);
    ASSERT_EQ(slots.lines.size(), 1u);
    // Only blocks with hasWeight count: five of them at weight 1.0 give 5.0. The other eight also
    // store weight 1.0 but add nothing to the sum.
    EXPECT_EQ(slots.lines[0].childWeightSum, 5.0f);

    struct Row
    {
        std::string title;
        Color colour;
        unsigned long state;
        // The expected slotIndex, which is not the position in the row: Bitcrush stands first but
        // has 3, while Distortion stands second and has 0.
        unsigned long id;
        bool weighted;
        Container::LineDirection direction;
    };
    // In the order of the slot row.
    const Row rows[] = {
        {"Bitcrush", Colors::orange, VeltoParamEnum::BitcrushState, 3, true, Container::Columns},
        {"Distortion", Colors::red, VeltoParamEnum::DistortionState, 0, true, Container::Columns},
        {"Dust", Colors::green, VeltoParamEnum::DustState, 1, true, Container::Rows},
        {"Frequency Shifter", Colors::yellow, VeltoParamEnum::ShifterFrequencyState, 4, true,
         Container::Rows},
        {"Pitch Shifter", Colors::yellow, VeltoParamEnum::PitchShifterState, 5, true, Container::Columns},
        {"Ring Modulator", Colors::mauve, VeltoParamEnum::RingModulatorState, 6, false, Container::Rows},
        {"Delay", Colors::mauve, VeltoParamEnum::FeedbackDelayState, 7, false, Container::Rows},
        {"Gate", Colors::green, VeltoParamEnum::FeedbackGateState, 2, false, Container::Rows},
        {"Utility", Colors::white, VeltoParamEnum::FeedbackUtilityState, 8, false, Container::Columns},
        {"High Pass Filter", Colors::blue, VeltoParamEnum::HighPassState, 9, false, Container::Rows},
        {"Low Pass Filter", Colors::blue, VeltoParamEnum::LowPassState, 10, false, Container::Rows},
        {"Band Pass Filter", Colors::blue, VeltoParamEnum::BandPassState, 11, false, Container::Rows},
        {"Peak Filter", Colors::blue, VeltoParamEnum::PeakFilterState, 12, false, Container::Rows},
    };
    const auto& blocks = slots.lines[0].containers;
    // Needed before the loop, which reads blocks and rows with the same index.
    ASSERT_EQ(blocks.size(), std::size(rows));
    std::size_t weightedCount = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        const Container& block = blocks[i];
        const Row& row = rows[i];
        SCOPED_TRACE(row.title);
        EXPECT_EQ(block.title, row.title);
        EXPECT_TRUE(block.showTitle);
        EXPECT_EQ(block.kind, Container::KindDraggable);
        EXPECT_EQ(block.color.argb(), row.colour.argb());
        EXPECT_EQ(block.activationParameter, row.state);
        // A block is active while its own state parameter equals 1, the same parameter that
        // activationParameter names.
        expectSingleCondition(block.activationConditions, row.state, ParameterCondition::Equal, 1.0f);
        EXPECT_EQ(block.slotIndex, row.id);
        EXPECT_EQ(block.hasWeight, row.weighted);
        EXPECT_EQ(block.weight, 1.0f);
        EXPECT_EQ(block.direction, row.direction);
        // Counts the blocks that take part in the weight sum, to tie the flags to the
        // childWeightSum of 5.0 checked above.
        weightedCount += block.hasWeight ? 1 : 0;
        // Every control and line of the block takes the block's colour.
        walk(block, [&](const Container& c) { EXPECT_EQ(c.color.argb(), row.colour.argb()) << c.title; });
    }
    EXPECT_EQ(weightedCount, 5u);

    // One map with three slots: the peak filter has a gain in addition to the frequency and
    // resonance of the other filter maps.
    const std::vector<Container::ParameterMap> peak{{{0ul, VeltoParamEnum::PeakFilterFrequency},
                                                     {1ul, VeltoParamEnum::PeakFilterResonance},
                                                     {2ul, VeltoParamEnum::PeakFilterGain}}};
    // Indices into blocks are row positions, not slot ids. They agree for the peak filter at 12,
    // but blocks[7] below is the gate, whose id is 2.
    const Container& peakBlock = blocks[12];
    ASSERT_EQ(peakBlock.lines.size(), 2u);
    EXPECT_EQ(peakBlock.lines[0].containers[0].parameterMaps, peak);
    EXPECT_EQ(tagOf(design, peakBlock.lines[0].containers[0]), typeid(ControlType::Filter));
    EXPECT_EQ(peakBlock.lines[1].weight, 0.6f);
    // The second line adds 0.6, which leaves 1.0 for the display line above it.
    EXPECT_FLOAT_EQ(peakBlock.childWeightSum, 1.6f);
    EXPECT_EQ(tagOf(design, controlOf(blocks[1], VeltoParamEnum::DistortionType)),
              typeid(ControlType::DropdownList));
    EXPECT_EQ(tagOf(design, controlOf(blocks[7], VeltoParamEnum::FeedbackGateVisualizer)),
              typeid(ControlType::ValueVisualizer));

    // The mix column repeats the mix section, kept out of the parameter paths.
    const Container& mixColumn = pageLine.containers[1];
    EXPECT_EQ(mixColumn.kind, Container::KindSection);
    EXPECT_EQ(mixColumn.weight, 1.7f);
    // Both flags matter for the path collection: without hiding this copy, parameters such as
    // Feedback would be reached a second time through the "Feedback FXs" page.
    EXPECT_TRUE(mixColumn.hiddenInPaths && mixColumn.titleHiddenInPaths);
    EXPECT_EQ(mixColumn.lines.at(0).containers.at(0).title, "Mix");
    EXPECT_EQ(tagOf(design, controlOf(mixColumn, VeltoParamEnum::Kill)), typeid(ControlType::TriggerButton));
}

// Each of the eight modulators has four destination pages, and each page uses seven consecutive
// parameters. The test derives every index from the first one and then checks that the ranges are
// covered exactly.
TEST_F(VeltoDesignTest, DestinationSlotsByArithmetic)
{
    // Sections come in walk order, so the names and first indices below must be listed in that
    // order: the macros come last although their parameters have the lowest numbers.
    const auto sections = all(root, [](const Container& c) { return c.title.ends_with(" destinations"); });
    const std::vector<std::string> expectedNames{"Lfo 1", "Lfo 2", "Lfo 3",   "Env 1",
                                                 "Env 2", "Gate",  "Macro 1", "Macro 2"};
    // Index of the first amount parameter of each modulator. The gaps between modulators differ,
    // because their other parameters lie between the ranges, so these cannot be computed from one
    // stride.
    const std::vector<unsigned long> firstAmount{134, 172, 210, 243, 276, 309, 67, 96};
    ASSERT_EQ(sections.size(), expectedNames.size());

    // A multiset keeps duplicates, so a parameter bound twice shows up in the final comparison
    // instead of being merged.
    std::multiset<unsigned long> bound;
    for (std::size_t m = 0; m < sections.size(); ++m)
    {
        const Container& nodes = *sections[m];
        SCOPED_TRACE(nodes.title);
        EXPECT_EQ(nodes.title, expectedNames[m] + " destinations");
        EXPECT_EQ(nodes.kind, Container::KindSection);
        EXPECT_FALSE(nodes.showTitle);
        EXPECT_TRUE(nodes.titleHiddenInPaths);
        ASSERT_EQ(nodes.pages.size(), 4u);
        for (unsigned long k = 0; k < 4; ++k)
        {
            const Container& page = nodes.pages[k];
            EXPECT_EQ(page.title, std::to_string(k + 1));
            EXPECT_EQ(page.kind, Container::KindPage);
            // Seven parameters per page: for Lfo 2 and the third page, 172 + 7 * 2 = 186, and the
            // destination dropdown is then 186 + 6 = 192.
            const unsigned long amount = firstAmount[m] + 7 * k;
            const Container& dropdown = page.lines.at(0).containers.at(0);
            const Container& body = page.lines.at(0).containers.at(1);
            EXPECT_EQ(dropdown.title, "Destination");
            EXPECT_EQ(dropdown.weight, 1.4f);
            EXPECT_TRUE(binds(dropdown, amount + 6));
            EXPECT_EQ(tagOf(design, dropdown), typeid(ControlType::ParameterDropdownList));
            // The dropdown has no condition because it must stay usable while no destination is
            // chosen; only the body beside it depends on the choice.
            EXPECT_FALSE(dropdown.activationConditions.isUsed);
            EXPECT_EQ(body.weight, 2.2f);
            // The body is active while the destination parameter differs from 0.
            expectSingleCondition(body.activationConditions, amount + 6, ParameterCondition::NotEqual, 0.0f);

            // The first six parameters of the page in index order; the seventh, the destination,
            // was checked on the dropdown above.
            const std::pair<unsigned long, std::type_index> slotControls[] = {
                {amount, typeid(ControlType::Knob)},
                {amount + 1, typeid(ControlType::VerticalSlider)},
                {amount + 2, typeid(ControlType::IncrementButton)},
                {amount + 3, typeid(ControlType::IncrementButton)},
                {amount + 4, typeid(ControlType::ToggleButton)},
                {amount + 5, typeid(ControlType::ValueVisualizer)}};
            for (const auto& [parameter, tag] : slotControls)
                EXPECT_EQ(tagOf(design, controlOf(body, parameter)), tag) << parameter;
        }
        // Gathers every parameter bound in the section, including any that the per-page checks did
        // not ask for, so an extra binding is also noticed.
        walk(nodes,
             [&](const Container& c)
             {
                 // Each map value is dereferenced, so the destination sections must not contain a
                 // slot without a parameter.
                 for (const auto& map : c.parameterMaps)
                     for (const auto& [slot, p] : map)
                         bound.insert(*p);
             });
    }

    // 4 pages of 7 parameters make 28 per modulator, so the expected set holds 8 * 28 = 224
    // indices.
    std::multiset<unsigned long> expected;
    for (const auto first : firstAmount)
        for (unsigned long p = first; p < first + 28; ++p)
            expected.insert(p);
    EXPECT_EQ(bound, expected); // exactly the 8 ranges, each index once

    // Spot checks: LFO 2 page "3" and Macro 1 page "4".
    const Container& lfo2Slot3 = sections[1]->pages[2];
    EXPECT_TRUE(binds(lfo2Slot3.lines[0].containers[0], VeltoParamEnum::Lfo2Destination3));
    // Ties the enum to the arithmetic: 172 + 2 * 7 + 6 = 192. Inserting a parameter before it in
    // the enum breaks this check.
    EXPECT_EQ(VeltoParamEnum::Lfo2Destination3, 192);
    for (unsigned long p : {186ul, 187ul, 188ul, 189ul, 190ul, 191ul})
        EXPECT_NO_THROW(controlOf(lfo2Slot3, p)) << p;
    const Container& macro1Slot4 = sections[6]->pages[3];
    // Macro 1 starts at 67, so its fourth page begins at 67 + 3 * 7 = 88 and its destination is
    // 94.
    EXPECT_TRUE(binds(macro1Slot4.lines[0].containers[0], 94));
    EXPECT_EQ(controlOf(macro1Slot4, 88).title, "Amount");
}

// Compares the seven modulation pages with a table of titles and colours, then looks at the
// macros, an LFO, an envelope and the gate individually.
TEST_F(VeltoDesignTest, ModulationPages)
{
    ASSERT_EQ(modulationPages.pages.size(), 7u);
    const std::vector<std::pair<std::string, Color>> pages{
        {"Lfo 1", Colors::mauve},  {"Lfo 2", Colors::blue}, {"Lfo 3", Colors::green},
        {"Env 1", Colors::yellow}, {"Env 2", Colors::red},  {"Gate", Colors::white},
        {"Macros", Color()}};
    for (std::size_t i = 0; i < pages.size(); ++i)
    {
        const Container& page = modulationPages.pages[i];
        EXPECT_EQ(page.title, pages[i].first);
        EXPECT_EQ(page.kind, Container::KindPage);
        EXPECT_FALSE(page.showTitle);
        // The first six pages share one layout, settings at 1.5 against destinations at 1.0, and a
        // single colour. Macros is excluded because its two halves have different colours and it
        // is split the other way.
        if (i < 6)
        {
            ASSERT_EQ(page.lines.at(0).containers.size(), 2u) << page.title;
            EXPECT_EQ(page.lines[0].containers[0].weight, 1.5f);
            EXPECT_EQ(page.lines[0].containers[1].weight, 1.0f);
            // The page's colour reaches everything on it.
            walk(page, [&](const Container& c) { EXPECT_EQ(c.color.argb(), pages[i].second.argb()); });
        }
    }

    // Macros: knob section 1 against nodes 2.8, each macro in its own colour, no margins.
    const Container& macros = modulationPages.pages[6];
    EXPECT_TRUE(macros.titleHiddenInPaths);
    ASSERT_EQ(macros.lines.at(0).containers.size(), 2u);
    const Color macroColours[] = {Colors::blue, Colors::green};
    for (int i = 0; i < 2; ++i)
    {
        // The two macros stand side by side on one line of the page, each with its own knob
        // section and destination nodes.
        const Container& macro = macros.lines[0].containers[i];
        EXPECT_EQ(macro.title, i == 0 ? "Macro 1" : "Macro 2");
        EXPECT_FALSE(macro.showTitle || macro.marginLeft || macro.marginBottom);
        EXPECT_EQ(macro.lines.at(0).containers.at(0).weight, 1.0f);
        EXPECT_EQ(macro.lines[0].containers.at(1).weight, 2.8f);
        walk(macro, [&](const Container& c) { EXPECT_EQ(c.color.argb(), macroColours[i].argb()); });
        const Container& knob = controlOf(macro, i == 0 ? VeltoParamEnum::Macro1 : VeltoParamEnum::Macro2);
        EXPECT_TRUE(knob.showTitle && knob.title.empty()); // labelled with the parameter's name
    }

    const Container& lfo1 = modulationPages.pages[0];
    EXPECT_EQ(tagOf(design, controlOf(lfo1, VeltoParamEnum::Lfo1Waveform)),
              typeid(ControlType::HorizontalRadioButton));
    EXPECT_EQ(tagOf(design, controlOf(lfo1, VeltoParamEnum::Lfo1SyncMode)),
              typeid(ControlType::HorizontalRadioButton));
    EXPECT_EQ(tagOf(design, controlOf(lfo1, VeltoParamEnum::Lfo1Visualizer)),
              typeid(ControlType::ValueVisualizer));
    EXPECT_EQ(controlOf(lfo1, VeltoParamEnum::Lfo1Smooth).title, "Smooth");
    const Container& lfoSettings = lfo1.lines[0].containers[0];
    EXPECT_EQ(lfoSettings.direction, Container::Columns);
    ASSERT_EQ(lfoSettings.lines.size(), 2u);
    EXPECT_EQ(lfoSettings.lines[0].weight, 0.035f);

    const Container& env2 = modulationPages.pages[4];
    EXPECT_EQ(titled(env2, "Envelope Follower").kind, Container::KindBox);
    EXPECT_EQ(controlOf(env2, VeltoParamEnum::EnvelopeFollower2Release).title, "Release");

    const Container& gate = modulationPages.pages[5];
    const Container& flip = controlOf(gate, VeltoParamEnum::GateModulatorFlip);
    EXPECT_EQ(tagOf(design, flip), typeid(ControlType::ToggleButton));
    // Filters on the kind as well as the title, since the page itself is titled "Gate" and would
    // be the first match of titled().
    const auto boxes =
        all(gate, [](const Container& c) { return c.kind == Container::KindBox && c.title == "Gate"; });
    ASSERT_EQ(boxes.size(), 1u);
    // The box shows its title on screen but leaves it out of the paths; otherwise gate parameters
    // would read "Gate" twice in a row.
    EXPECT_TRUE(boxes[0]->showTitle && boxes[0]->titleHiddenInPaths);
    const Container& flipColumn = boxes[0]->lines.at(0).containers.at(0);
    EXPECT_EQ(flipColumn.weight, 0.24f);
    // Placeholders at index 0 and 2 enclose the middle container, so all three positions must
    // exist before they are read.
    ASSERT_EQ(flipColumn.lines.at(0).containers.size(), 3u);
    EXPECT_EQ(flipColumn.lines[0].containers[0].kind, Container::KindPlaceholder);
    EXPECT_EQ(flipColumn.lines[0].containers[2].kind, Container::KindPlaceholder);
}

// Checks what switches sections on and off and which parameter chooses between a control and its
// alternatives.
TEST_F(VeltoDesignTest, ConditionsAndAlternatives)
{
    const Container& inputFilter = titled(delayPage, "Input Filter");
    // activationParameter says which parameter switches the section, while the conditions say when
    // it is active. The two are stored separately, so both are checked.
    EXPECT_EQ(inputFilter.activationParameter, static_cast<unsigned long>(VeltoParamEnum::InputFilterState));
    expectSingleCondition(inputFilter.activationConditions, VeltoParamEnum::InputFilterState,
                          ParameterCondition::Equal, 1.0f);
    const Container& pingPong = titled(delayPage, "Ping Pong");
    EXPECT_EQ(pingPong.activationParameter, static_cast<unsigned long>(VeltoParamEnum::PingPongState));
    expectSingleCondition(pingPong.activationConditions, VeltoParamEnum::PingPongState,
                          ParameterCondition::Equal, 1.0f);

    // Delay time: SyncMode picks the free or the synced knob; no index table.
    const Container& freeTime = controlOf(delayPage, VeltoParamEnum::FreeTime);
    EXPECT_EQ(freeTime.alternativeParameter, static_cast<unsigned long>(VeltoParamEnum::SyncMode));
    EXPECT_TRUE(freeTime.alternativeIndices.empty());
    // The control itself is one of the choices and alternatives holds only the others, so two
    // modes need one entry.
    ASSERT_EQ(freeTime.alternatives.size(), 1u);
    EXPECT_TRUE(binds(freeTime.alternatives[0], VeltoParamEnum::SyncTime));

    const Container& effectDelay = controlOf(effectsPage, VeltoParamEnum::FeedbackDelayFreeTime);
    EXPECT_EQ(effectDelay.alternativeParameter,
              static_cast<unsigned long>(VeltoParamEnum::FeedbackDelaySyncMode));
    ASSERT_EQ(effectDelay.alternatives.size(), 1u);
    EXPECT_TRUE(binds(effectDelay.alternatives[0], VeltoParamEnum::FeedbackDelaySyncTime));
    EXPECT_EQ(effectDelay.alternatives[0].title, "Time");

    const unsigned long lfoFirst[] = {VeltoParamEnum::Lfo1Visualizer, VeltoParamEnum::Lfo2Visualizer,
                                      VeltoParamEnum::Lfo3Visualizer};
    for (const unsigned long first : lfoFirst)
    {
        // The LFO parameters keep the same offsets from the visualizer in all three LFOs: +1 free
        // rate, +2 synced rate, +8 sync mode, +9 No Triplets. Reordering them in the enum for one
        // LFO fails this loop.
        const unsigned long syncMode = first + 8;
        const Container& rate = controlOf(root, first + 1);
        EXPECT_EQ(rate.title, "Free Rate");
        EXPECT_EQ(rate.alternativeParameter, syncMode);
        // Maps each sync mode to a choice: mode 0 keeps the free rate control, and modes 1 and 2
        // both select the synced rate. The table is needed because three modes share two controls.
        EXPECT_EQ(rate.alternativeIndices, (std::vector<std::uint64_t>{0, 1, 1}));
        ASSERT_EQ(rate.alternatives.size(), 1u);
        EXPECT_EQ(rate.alternatives[0].title, "Sync Rate");
        EXPECT_TRUE(binds(rate.alternatives[0], first + 2));
        // No Triplets is active only while the rate is synced: Sync or Beat.
        expectSingleCondition(controlOf(root, first + 9).activationConditions, syncMode,
                              ParameterCondition::Equal, 1.0f, {1.0f, 2.0f});
    }
}

// Runs the page selector numbering over the tree and compares the recorded page titles of every
// container that has pages.
TEST_F(VeltoDesignTest, PageSelectorWalk)
{
    Design::PageContainerRecords records;
    // The traversal takes its numbers from this counter, so it must start at 0 for the expected
    // indices to hold.
    design.pageContainerCount = 0ul;
    design.checkPageContainers(&records, design.getStack());

    const std::vector<std::string> slots{"1", "2", "3", "4"};
    // The two outer selectors get 0 and 1 before the selectors nested inside the modulation pages.
    // The eight destination sections follow in walk order as 2 to 9, so Env 1, the fourth of them,
    // gets 5.
    const Design::PageContainerRecords expected{
        {0ul, {"Delay", "Feedback FXs"}},
        {1ul, {"Lfo 1", "Lfo 2", "Lfo 3", "Env 1", "Env 2", "Gate", "Macros"}},
        {2ul, slots},
        {3ul, slots},
        {4ul, slots},
        {5ul, slots},
        {6ul, slots},
        {7ul, slots},
        {8ul, slots},
        {9ul, slots},
    };
    EXPECT_EQ(records, expected);
    // The counter ends one past the last index given out, which equals the number of records.
    EXPECT_EQ(design.pageContainerCount, 10ul);
    EXPECT_EQ(mainPages.pageSelectorIndex, 0ul);
    EXPECT_EQ(modulationPages.pageSelectorIndex, 1ul);
    EXPECT_EQ(titled(root, "Env 1 destinations").pageSelectorIndex, 5ul);
    EXPECT_EQ(titled(root, "Macro 2 destinations").pageSelectorIndex, 9ul);
}

// Collects the paths of all parameters once, compares a selection with expected titles, then
// checks stage colours and finally that only the effect order parameter has no path.
TEST_F(VeltoDesignTest, ParameterPaths)
{
    // Indexed by parameter number, so it needs room for every index below kParameterCount before
    // the traversal fills it.
    Design::ParameterPaths paths(kParameterCount);
    Design::checkParametersPathsInContainer(&paths, &design.getStack(), {});

    using Names = std::vector<std::string>;
    struct Row
    {
        unsigned long parameter;
        // The paths expected for one parameter, each a list of stage names from the outside in. A
        // bound control ends the path with an empty name, even when it has a title: Lfo1FreeRate
        // sits on "Free Rate" but ends in "". An empty outer list means no path at all.
        std::vector<Names> paths;
    };
    const Row rows[] = {
        {VeltoParamEnum::InputGain, {{"Input Gain", ""}}},
        {VeltoParamEnum::InputFilterState, {{"Input Filter"}}},
        {VeltoParamEnum::InputHighPassFrequency, {{"Input Filter", ""}}}, // display and knob: one path
        {VeltoParamEnum::SyncTime, {{"Delay", ""}}},
        {VeltoParamEnum::PingPongState, {{"Delay"}}},
        {VeltoParamEnum::CascadeShifterOnOff, {{"Delay", ""}}},
        {VeltoParamEnum::Freeze, {{"Mix", ""}}},
        {VeltoParamEnum::Feedback, {{"Mix", ""}}}, // the copy on "Feedback FXs" is left out
        {VeltoParamEnum::DustState, {{"Feedback FXs", "Dust"}}},
        {VeltoParamEnum::DustDensity, {{"Feedback FXs", "Dust", ""}}},
        {VeltoParamEnum::FeedbackDelaySyncTime, {{"Feedback FXs", "Delay", ""}}},
        {VeltoParamEnum::FeedbackEffects, {}},
        {VeltoParamEnum::Macro1, {{"Modulations", "Macro 1", ""}}},
        {VeltoParamEnum::Macro1Destination1, {{"Modulations", "Macro 1", "1", ""}}},
        {VeltoParamEnum::Lfo1FreeRate, {{"Modulations", "Lfo 1", ""}}},
        {VeltoParamEnum::Lfo2Destination3, {{"Modulations", "Lfo 2", "3", ""}}},
        {VeltoParamEnum::EnvelopeFollower1Gain, {{"Modulations", "Env 1", ""}}},
        {VeltoParamEnum::GateModulatorThreshold, {{"Modulations", "Gate", ""}}},
        {VeltoParamEnum::GateModulatorDestination4, {{"Modulations", "Gate", "4", ""}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.parameter);
        std::vector<Names> got;
        // Every path found is kept, so a parameter reached twice by different routes fails here
        // rather than passing on its first path.
        for (const auto& path : paths[row.parameter])
            got.push_back(names(path));
        EXPECT_EQ(got, row.paths);
    }

    // Colours: a stage takes its container's colour, blue where none is set on the way.
    const auto& freeze = *paths[VeltoParamEnum::Freeze].begin();
    // Stage 0 is the white "Mix" section, and stage 1 is the control with its own blue, which is
    // not overridden by the section.
    EXPECT_EQ(freeze[0].colour.argb(), Colors::white.argb());
    EXPECT_EQ(freeze[1].colour.argb(), Colors::blue.argb());
    const auto& kill = *paths[VeltoParamEnum::Kill].begin();
    EXPECT_EQ(kill[1].colour.argb(), Colors::red.argb());
    const auto& lfo = *paths[VeltoParamEnum::Lfo2Destination3].begin();
    EXPECT_EQ(lfo[0].colour.argb(), Colors::blue.argb()); // "Modulations" has no colour
    EXPECT_EQ(lfo[1].colour.argb(), Colors::blue.argb());
    const auto& env = *paths[VeltoParamEnum::EnvelopeFollower2Gain].begin();
    EXPECT_EQ(env[1].colour.argb(), Colors::red.argb());
    const auto& macro = *paths[VeltoParamEnum::Macro2].begin();
    EXPECT_EQ(macro[1].colour.argb(), Colors::green.argb());
    const auto& dust = *paths[VeltoParamEnum::DustGain].begin();
    EXPECT_EQ(dust[1].colour.argb(), Colors::green.argb());

    // Every parameter but the chain order stands somewhere in the editor.
    for (unsigned long p = 0; p < kParameterCount; ++p)
        EXPECT_EQ(paths[p].empty(), p == VeltoParamEnum::FeedbackEffects) << p;
}

// Checks that a colour set on a section reaches its children unless a child has its own, and that
// containers without a colour stay unset.
TEST_F(VeltoDesignTest, ColourPropagation)
{
    // Freeze blue and kill red inside the white mix section, on both main pages.
    const Container& mixOnEffects = effectsPage.lines.at(0).containers.at(1).lines.at(0).containers.at(0);
    // Runs the same checks on the original mix section and on its copy beside the effects, so the
    // two cannot drift apart in colour.
    for (const Container* mix : {&titled(delayPage, "Mix"), &mixOnEffects})
    {
        EXPECT_EQ(mix->color.argb(), Colors::white.argb());
        EXPECT_EQ(controlOf(*mix, VeltoParamEnum::Freeze).color.argb(), Colors::blue.argb());
        EXPECT_EQ(controlOf(*mix, VeltoParamEnum::Kill).color.argb(), Colors::red.argb());
        EXPECT_EQ(controlOf(*mix, VeltoParamEnum::Feedback).color.argb(), Colors::white.argb());
        EXPECT_EQ(controlOf(*mix, VeltoParamEnum::DryWet).color.argb(), Colors::white.argb());
        EXPECT_EQ(mix->lines.at(0).containers.at(0).color.argb(), Colors::white.argb()); // placeholder
    }
    EXPECT_EQ(controlOf(delayPage, VeltoParamEnum::InputGain).color.argb(), Colors::green.argb());
    EXPECT_EQ(controlOf(delayPage, VeltoParamEnum::InputLowPassResonance).color.argb(), Colors::green.argb());
    EXPECT_EQ(controlOf(delayPage, VeltoParamEnum::CascadeShifter).color.argb(), Colors::blue.argb());
    EXPECT_EQ(controlOf(delayPage, VeltoParamEnum::SyncTime).color.argb(), Colors::blue.argb());
    // The page and the root hold sections of different colours, so they must carry none
    // themselves; the blue seen in the paths is only a fallback for such containers.
    EXPECT_FALSE(delayPage.color.isSet);
    EXPECT_FALSE(root.color.isSet);
}

// Checks that each control index in the tree leads to an existing control type object held by the
// design.
TEST_F(VeltoDesignTest, TagsAreOwnedAndIndexed)
{
    EXPECT_EQ(design.controlTypeCount, design.controlTypes.size());
    std::size_t controls = 0;
    walk(root,
         [&](const Container& c)
         {
             // Containers without an index are pages, sections or other structure and are skipped;
             // the return leaves only the lambda, so the walk continues.
             if (!c.controlTypeIndex) return;
             ++controls;
             // Protects the element access on the next line. Inside the lambda a failed ASSERT
             // ends this visit only, not the test.
             ASSERT_LT(*c.controlTypeIndex, design.controlTypes.size());
             EXPECT_NE(design.controlTypes[*c.controlTypeIndex], nullptr);
         });
    // Copies share their tag: the tree holds more controls than there are tags (the mix copy).
    EXPECT_GT(controls, design.controlTypes.size());
    // Building the design does not number the page selectors; the counter stays at 0 until
    // checkPageContainers runs, as in PageSelectorWalk.
    EXPECT_EQ(design.pageContainerCount, 0ul);
}
