/*
 * Checks what the factory makes of a design: a control for each tag, a tree of nodes, and tables
 * that lead from a parameter's index to the controls and containers it concerns. The tag tests
 * hand the factory a bare list of tags and build one container at a time. The tree tests build a
 * whole design in the fixture's constructor, so tables, bindings and focus order are in place
 * before a test body runs. The tables hold plain pointers into the tree, which is why many checks
 * compare addresses with nodes reached from the root.
 */
#include "effect/design/CascadeVisualizer.h"
#include "effect/design/VeltoDesign.h"
#include "effect/engine/VeltoParamEnum.h"
#include "ui/controls/DropdownListControl.h"
#include "ui/controls/HorizontalRadioButtonControl.h"
#include "ui/controls/HorizontalSliderControl.h"
#include "ui/controls/IncrementButtonControl.h"
#include "ui/controls/KnobSliderControl.h"
#include "ui/controls/ParameterDropdownListControl.h"
#include "ui/controls/ToggleButtonControl.h"
#include "ui/controls/TriggerButtonControl.h"
#include "ui/controls/ValueVisualizerControl.h"
#include "ui/controls/VerticalRadioButtonControl.h"
#include "ui/controls/VerticalSliderControl.h"
#include "ui/displays/FilterControl.h"
#include "ui/displays/SpectrogramControl.h"
#include "ui/editor/TreeKit.h"
#include "ui/layout/ControlType.h"
#include "ui/layout/Page.h"
#include "ui/layout/Section.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace Korvel::UI
{
namespace
{
using Test::FactoryKit;
using Test::findNode;

// A design that is only a list of tags, for building single controls.
struct TagDesign : Design
{
    // Stays empty: the tag tests call makeContainer themselves and use only the design's list of
    // tags.
    Container& getStack() override { return stack; }
    PluginSize getPluginSize() const override { return {}; }
    Container stack;
};

// A type of its own, so that a dynamic_cast can tell it from any control of the library.
struct StandInControl : UIControl
{
};

// Builds its stand-in for every tag and counts how often it was asked.
struct ProductFactory : ControlFactory
{
    // Ignores the tag and never returns null, so the library's own choice of control must not come
    // into play.
    std::unique_ptr<UIControl> makeControlForType(ControlTypeObject*) override
    {
        ++asked;
        return std::make_unique<StandInControl>();
    }
    int asked = 0;
};

// The cascade display of the product's factory, stood in for.
struct CascadeStandIn : UIControl
{
};

// Answers for a single tag. Null for the others means that the product has no control of its own,
// and the library's choice applies.
struct CascadeFactory : ControlFactory
{
    std::unique_ptr<UIControl> makeControlForType(ControlTypeObject* type) override
    {
        // A dynamic_cast of a null pointer gives null, so a missing tag also ends in the null
        // return below.
        if (dynamic_cast<CascadeVisualizer*>(type) != nullptr) return std::make_unique<CascadeStandIn>();
        return nullptr;
    }
};

// Adds nothing to Knob; it shows that a tag is recognised through its base type and need not match
// exactly.
struct WideKnob : ControlType::Knob
{
};
// Derives straight from the base, so no library tag matches it.
struct UnknownTag : ControlTypeObject
{
};

// The node of a container whose tag is the first of `design`, built without parameters.
template <typename F> std::unique_ptr<UIContainer> buildTagged(F& factory, TagDesign& design, unsigned long index)
{
    // The factory only points at the design, so the design must outlive the build. It has to be
    // set before makeContainer, which looks up the container's index in the design's tags.
    factory.design = &design;
    Container c;
    c.controlTypeIndex = index;
    return factory.makeContainer(c, nullptr);
}

// Returns the base pointer for every T, so that each instance fits the same std::function in the
// table below.
template <typename T> std::unique_ptr<ControlTypeObject> tag()
{
    return std::make_unique<T>();
}

// Compares with typeid on the dereferenced control, which gives its exact dynamic type; a
// dynamic_cast would also accept a class derived from the expected one.
TEST(ControlFactoryTags, EveryLibraryTagBuildsItsControl)
{
    struct Row
    {
        std::string name;
        // A function rather than a finished tag: the rows are copied out of an initializer list,
        // and a unique_ptr cannot be copied.
        std::function<std::unique_ptr<ControlTypeObject>()> makeTag;
        // A type_info cannot be copied, but the object behind typeid lives until the program ends,
        // so a reference is enough.
        const std::type_info& control;
    };
    const std::vector<Row> rows{
        {"Knob", tag<ControlType::Knob>, typeid(KnobSliderControl)},
        {"VerticalSlider", tag<ControlType::VerticalSlider>, typeid(VerticalSliderControl)},
        {"HorizontalSlider", tag<ControlType::HorizontalSlider>, typeid(HorizontalSliderControl)},
        {"ToggleButton", tag<ControlType::ToggleButton>, typeid(ToggleButtonControl)},
        {"TriggerButton", tag<ControlType::TriggerButton>, typeid(TriggerButtonControl)},
        {"IncrementButton", tag<ControlType::IncrementButton>, typeid(IncrementButtonControl)},
        {"HorizontalRadioButton", tag<ControlType::HorizontalRadioButton>, typeid(HorizontalRadioButtonControl)},
        {"VerticalRadioButton", tag<ControlType::VerticalRadioButton>, typeid(VerticalRadioButtonControl)},
        {"DropdownList", tag<ControlType::DropdownList>, typeid(DropdownListControl)},
        {"ParameterDropdownList", tag<ControlType::ParameterDropdownList>, typeid(ParameterDropdownListControl)},
        {"Filter", tag<ControlType::Filter>, typeid(FilterControl)},
        {"Spectrogram", tag<ControlType::Spectrogram>, typeid(SpectrogramControl)},
        {"ValueVisualizer", tag<ControlType::ValueVisualizer>, typeid(ValueVisualizerControl)},
        {"a tag derived from Knob", tag<WideKnob>, typeid(KnobSliderControl)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        FactoryKit<> kit;
        TagDesign design;
        design.controlTypes.push_back(row.makeTag());
        const auto node = buildTagged(kit.factory, design, 0);
        // The lines below dereference the control. A failure here leaves the whole test, so the
        // rows after it are not run.
        ASSERT_NE(node->control, nullptr);
        EXPECT_EQ(typeid(*node->control), row.control);
        // The control sits in the node's content, not in the node itself, and so stays within the
        // area left by title and margins.
        EXPECT_EQ(node->control->getParentComponent(), node->content.get());
        EXPECT_TRUE(node->control->isVisible());
        EXPECT_EQ(node->control->getSkin(), &kit.skin);
    }
}

TEST(ControlFactoryTags, TheProductHookIsAskedFirst)
{
    FactoryKit<ProductFactory> kit;
    TagDesign design;
    design.controlTypes.push_back(tag<ControlType::Knob>());
    const auto node = buildTagged(kit.factory, design, 0);
    EXPECT_EQ(kit.factory.asked, 1);
    EXPECT_NE(dynamic_cast<StandInControl*>(node->control.get()), nullptr);
}

TEST(ControlFactoryTags, UnknownMissingAndNullTagsBuildNothing)
{
    FactoryKit<> kit;
    TagDesign design;
    design.controlTypes.push_back(tag<UnknownTag>());
    design.controlTypes.push_back(nullptr);
    // Index 0 is a tag nobody knows, 1 a null entry, 2 one past the end of the list and 1000 far
    // beyond it. In each case the node is still built, only without a control.
    for (const unsigned long index : {0ul, 1ul, 2ul, 1000ul})
    {
        SCOPED_TRACE(index);
        const auto node = buildTagged(kit.factory, design, index);
        EXPECT_EQ(node->control, nullptr);
    }
}

// The processor is declared before the kit, so it is destroyed after it: controls bound to its
// parameters are gone before the parameters are.
struct VeltoTree : ::testing::Test
{
    VeltoTree() { kit.build(processor); }

    Korvel::Test::VeltoTestProcessor processor;
    FactoryKit<CascadeFactory> kit;
};

TEST_F(VeltoTree, TablesListWhatEachParameterConcerns)
{
    auto& f = kit.factory;
    // The tables are indexed by parameter number, so they need at least one entry more than the
    // number of FeedbackEffects.
    const auto count = static_cast<std::size_t>(VeltoParamEnum::FeedbackEffects) + 1;
    ASSERT_GE(f.parameterControls.size(), count);
    EXPECT_EQ(f.parameterControls.size(), f.parameterContainers.size());
    EXPECT_EQ(f.parameterControls.size(), f.dependentContainers.size());

    // The cascade display drives the shift and its switch.
    ASSERT_EQ(f.parameterControls[VeltoParamEnum::CascadeShifter].size(), 1u);
    ASSERT_EQ(f.parameterControls[VeltoParamEnum::CascadeShifterOnOff].size(), 1u);
    EXPECT_NE(dynamic_cast<CascadeStandIn*>(f.parameterControls[VeltoParamEnum::CascadeShifter][0]), nullptr);
    // The same control stands in both lists: one display can drive several parameters.
    EXPECT_EQ(f.parameterControls[VeltoParamEnum::CascadeShifter][0],
              f.parameterControls[VeltoParamEnum::CascadeShifterOnOff][0]);

    // The mix controls stand on both main pages.
    for (const auto p : {VeltoParamEnum::Feedback, VeltoParamEnum::Freeze, VeltoParamEnum::DryWet,
                         VeltoParamEnum::Kill})
    {
        SCOPED_TRACE(p);
        ASSERT_EQ(f.parameterControls[p].size(), 2u);
        // Two separate controls, one for each page, and not one control listed twice.
        EXPECT_NE(f.parameterControls[p][0], f.parameterControls[p][1]);
    }

    // The chain is found under the parameter that holds its order. It has thirteen blocks but five
    // slots, so at most five blocks can be placed at a time.
    const auto& chain = f.dependentContainers[VeltoParamEnum::FeedbackEffects];
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0]->description.slotParameter, Nullable<unsigned long>(VeltoParamEnum::FeedbackEffects));
    EXPECT_EQ(chain[0]->children.size(), 13u);
    EXPECT_EQ(chain[0]->slots.size(), 5u);
    // The order parameter both belongs to the chain and changes it, so the two tables list the
    // same container.
    EXPECT_EQ(f.parameterContainers[VeltoParamEnum::FeedbackEffects], chain);

    const auto& syncMode = f.dependentContainers[VeltoParamEnum::SyncMode];
    ASSERT_EQ(syncMode.size(), 1u);
    ASSERT_NE(syncMode[0]->control, nullptr);
    // The container that follows SyncMode is also the one whose control drives FreeTime.
    EXPECT_EQ(f.parameterControls[VeltoParamEnum::FreeTime], std::vector<UIControl*>{syncMode[0]->control.get()});
    // The list includes the container itself at index 0; index 1 is the one alternative, hidden at
    // the start.
    ASSERT_EQ(syncMode[0]->alternativeComponents.size(), 2u);
    EXPECT_FALSE(syncMode[0]->alternativeComponents[1]->isVisible());

    const auto& inputFilter = f.dependentContainers[VeltoParamEnum::InputFilterState];
    ASSERT_EQ(inputFilter.size(), 1u);
    EXPECT_EQ(inputFilter[0]->description.title, "Input Filter");
}

// The position in pagedContainers is the page selector's number, so entry n must hold the node
// whose pageSelectorIndex is n. Each selector offers as many choices as its node has pages, and
// only page 0 shows at first.
TEST_F(VeltoTree, EveryPagedContainerIsBoundToItsPageSelector)
{
    const auto& paged = kit.factory.pagedContainers;
    ASSERT_EQ(paged.size(), 10u);
    for (std::size_t n = 0; n < paged.size(); ++n)
    {
        SCOPED_TRACE(n);
        ASSERT_EQ(paged[n].size(), 1u);
        auto& node = *paged[n][0];
        EXPECT_EQ(node.description.pageSelectorIndex, Nullable<unsigned long>(n));
        ASSERT_NE(node.pageSelector, nullptr);
        EXPECT_TRUE(node.pageSelector->isBound());
        EXPECT_EQ(node.pageSelector->getChoiceCount(), static_cast<int>(node.pages.size()));
        EXPECT_EQ(node.pageSelector->getTitle(), juce::String(node.description.title) + " page selector");
        for (std::size_t i = 0; i < node.pages.size(); ++i)
            EXPECT_EQ(node.pages[i]->isVisible(), i == 0);
    }
    // A fixed text, since the titles expected in the loop are put together from the nodes' own
    // descriptions.
    EXPECT_EQ(paged[0][0]->pageSelector->getTitle(), "Velto page selector");
}

TEST_F(VeltoTree, BlocksAndSectionsNameAndOrderTheirSwitchesAndSelectors)
{
    auto* bitcrush = findNode(*kit.root, "Bitcrush");
    ASSERT_NE(bitcrush, nullptr);
    ASSERT_NE(bitcrush->blockSelector, nullptr);
    ASSERT_NE(bitcrush->activationButton, nullptr);
    // A block's selector comes first in the focus order and its switch second.
    EXPECT_EQ(bitcrush->blockSelector->getExplicitFocusOrder(), 1);
    EXPECT_EQ(bitcrush->blockSelector->getTitle(), "Bitcrush block selection dropdown list");
    EXPECT_EQ(bitcrush->activationButton->getExplicitFocusOrder(), 2);
    EXPECT_EQ(bitcrush->activationButton->getTitle(), "Bitcrush block activation button");
    // The inner button carries the same title as the control around it, as it is a component with
    // a title of its own.
    EXPECT_EQ(bitcrush->activationButton->getButton().getTitle(), "Bitcrush block activation button");

    auto* inputFilter = findNode(*kit.root, "Input Filter");
    ASSERT_NE(inputFilter, nullptr);
    EXPECT_EQ(inputFilter->blockSelector, nullptr);
    ASSERT_NE(inputFilter->activationButton, nullptr);
    // Without a block selector the switch moves up to the first place.
    EXPECT_EQ(inputFilter->activationButton->getExplicitFocusOrder(), 1);
    EXPECT_EQ(inputFilter->activationButton->getTitle(), "Input Filter block activation button");
    // The switch is bound: it follows its parameter.
    const auto& data = inputFilter->activationButton->getParametersData();
    ASSERT_NE(data.getParameterData(0, 0ul), nullptr);
    // Compares the parameter's address, so a switch bound to another parameter with the same value
    // would still fail.
    EXPECT_EQ(data.getParameterData(0, 0ul)->audioParameter,
              processor.getParameterTrees().audioParameters[VeltoParamEnum::InputFilterState].audioParameter);
}

TEST_F(VeltoTree, UiPathsFollowTheTitledContainers)
{
    auto& f = kit.factory;
    // An unknown ID gives an empty result, not an error.
    EXPECT_TRUE(f.getUiPathsForParameter("NoSuchParameter").empty());
    // A page selector is found by its ID, and its number is that of another parameter's index.
    ASSERT_FALSE(f.getUiPathsForParameter("InputGain").empty());
    EXPECT_TRUE(f.getUiPathsForParameter("PageSelector0").empty());

    // Only the block's switch drives it: its path ends in the block's own stage.
    const auto distortion = f.getUiPathsForParameter("DistortionState");
    ASSERT_EQ(distortion.size(), 1u);
    ASSERT_FALSE(distortion.begin()->empty());
    EXPECT_EQ(distortion.begin()->back().name, "Distortion");

    // A knob's path ends in the control's unnamed stage; the mix copy on the second page adds no path.
    const auto dryWet = f.getUiPathsForParameter("DryWet");
    ASSERT_EQ(dryWet.size(), 1u);
    EXPECT_EQ(dryWet.begin()->back().name, "");
    // Shows that both copies were built, so the single path above does not come from a missing
    // control.
    EXPECT_EQ(f.parameterControls[VeltoParamEnum::DryWet].size(), 2u);
}

// Declares the processor first for the same reason as VeltoTree: the kit's controls must go before
// the parameters they are bound to.
struct FixtureTree : ::testing::Test
{
    FixtureTree() { kit.build(processor); }

    Korvel::Test::UiFixtureProcessor processor;
    FactoryKit<> kit;
};

TEST_F(FixtureTree, BuildsTheDesignsShape)
{
    auto& root = *kit.root;
    ASSERT_EQ(root.children.size(), 2u);
    auto& main = *root.children[0];
    auto& output = *root.children[1];
    EXPECT_EQ(main.description.title, "Main");
    EXPECT_EQ(main.colour, juce::Colour(0xFF00B8F8));
    // The root has no colour of its own; the nodes below it bring theirs.
    EXPECT_EQ(root.colour, juce::Colours::transparentBlack);

    // Pages, not children; the first one shown.
    ASSERT_EQ(main.pages.size(), 2u);
    EXPECT_TRUE(main.children.empty());
    EXPECT_TRUE(main.pages[0]->isVisible());
    EXPECT_FALSE(main.pages[1]->isVisible());
    EXPECT_EQ(main.pages[0]->getParentComponent(), main.content.get());
    EXPECT_EQ(kit.factory.pagedContainers.size(), 1u);
    EXPECT_EQ(kit.factory.pagedContainers[0], std::vector<UIContainer*>{&main});
    EXPECT_EQ(main.pageSelector->getTitle(), "Main page selector");
    EXPECT_EQ(main.pageSelector->getExplicitFocusOrder(), 1);
    EXPECT_TRUE(main.pageSelector->getWantsKeyboardFocus());

    // The knob and its alternative share a place in the focus order; the alternative starts hidden.
    auto& one = *main.pages[0];
    ASSERT_EQ(one.children.size(), 3u);
    auto& knob = *one.children[0];
    auto& slider = *one.children[1];
    auto& shape = *one.children[2];
    // The knob stands first in its own list, so an index into it picks either the original or its
    // alternative.
    EXPECT_EQ(knob.alternativeComponents, (std::vector<UIContainer*>{&knob, &slider}));
    EXPECT_FALSE(slider.isVisible());
    EXPECT_EQ(knob.getExplicitFocusOrder(), 1);
    EXPECT_EQ(slider.getExplicitFocusOrder(), 1);
    // The slider shares place 1 with the knob and uses up no number, so the third child gets 2 and
    // not 3.
    EXPECT_EQ(shape.getExplicitFocusOrder(), 2);

    // Containers without a control are focus containers, pages and controls are not.
    EXPECT_TRUE(main.isFocusContainer());
    EXPECT_FALSE(one.isFocusContainer());
    EXPECT_FALSE(knob.isFocusContainer());

    // The untitled knob takes its parameter's name, cut to 50 characters.
    ASSERT_EQ(output.children.size(), 1u);
    auto& trim = *output.children[0];
    // The name has 60 characters. The first 50 end in "And T", so the cut may fall inside a word.
    const juce::String name = "Trim After The Output Stage Before The Meter And The Limiter";
    EXPECT_EQ(trim.titleLabel->getText(), name.substring(0, 50));
    // The component's title is cut in the same way as the label.
    EXPECT_EQ(trim.getTitle(), name.substring(0, 50));
    EXPECT_EQ(output.activationButton->getExplicitFocusOrder(), 1);
    EXPECT_EQ(output.activationButton->symbolColour, juce::Colour(0xFFF8F8F8));
    EXPECT_EQ(output.activationButton->getControlColour(), output.colour);
}

TEST_F(FixtureTree, TablesAndControlsFollowTheParameters)
{
    using namespace Korvel::Test;
    auto& f = kit.factory;
    auto& one = *kit.root->children[0]->pages[0];
    auto& output = *kit.root->children[1];

    // Both sliders of UiLevel, in build order; each control type on its own.
    const auto sliders = f.getControlsForParameter<SliderControl>(UiLevel);
    ASSERT_EQ(sliders.size(), 2u);
    EXPECT_EQ(sliders[0], one.children[0]->control.get());
    EXPECT_EQ(sliders[1], one.children[1]->control.get());
    EXPECT_EQ(f.getControlsForParameter<KnobSliderControl>(UiLevel).size(), 1u);
    EXPECT_TRUE(f.getControlsForParameter<ButtonControl>(UiLevel).empty());
    EXPECT_TRUE(f.getControlsForParameter<SliderControl>(Nullable<unsigned long>()).empty());

    // parameterContainers lists the containers whose control drives the parameter,
    // dependentContainers those that change when it does. The knob's container is therefore under
    // UiLevel in the first table and under UiShape in the second, and UiLevel has no dependents.
    EXPECT_EQ(f.parameterContainers[UiLevel], (std::vector<UIContainer*>{one.children[0].get(), one.children[1].get()}));
    EXPECT_EQ(f.dependentContainers[UiShape], std::vector<UIContainer*>{one.children[0].get()});
    EXPECT_EQ(f.dependentContainers[UiEnabled], std::vector<UIContainer*>{&output});
    EXPECT_TRUE(f.dependentContainers[UiLevel].empty());

    // Each control is bound to its host parameter through its record.
    const auto& record = one.children[0]->control->getParametersData();
    ASSERT_EQ(record.parameters.size(), 1u);
    // The record must point at the processor's own parameter object, not at an equal one.
    EXPECT_EQ(record.parameters[0].audioParameter, processor.getParameterTrees().audioParameters[UiLevel].audioParameter);
}

TEST_F(FixtureTree, ABadIndexOrAMissingPageSelectorIsHandledAtBuildTime)
{
    // Only a programming error reaches it: the tables are sized to the parameter list.
    Container bad = Container().withControl<ControlType::Knob>(&processor.getDesign(), 99ul);
    // Index 99 lies outside the tables, so the build stops with an exception and returns no node.
    EXPECT_THROW(kit.factory.makeContainer(bad, nullptr), std::out_of_range);

    // One page makes no "PageSelector" parameter: the selector stays unbound and the node is listed nowhere.
    Container page = Page();
    page.title = "Only";
    Container single = Section();
    single.title = "Single";
    single.pages = {page};
    single.pageSelectorIndex = 5ul;
    const auto node = kit.factory.makeContainer(single, nullptr);
    ASSERT_NE(node->pageSelector, nullptr);
    EXPECT_FALSE(node->pageSelector->isBound());
    ASSERT_EQ(node->pages.size(), 1u);
    // The page must show even though no parameter is there to select it.
    EXPECT_TRUE(node->pages[0]->isVisible());
    // The one entry is the fixture's Main. The selector number 5 must not make the table grow.
    EXPECT_EQ(kit.factory.pagedContainers.size(), 1u);
}
} // namespace
} // namespace Korvel::UI
