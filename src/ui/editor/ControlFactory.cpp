/*
 * Builds the component tree recursively from a design and, while doing so, fills tables that lead
 * from a parameter index to the controls and containers it affects. prepare must run first,
 * because it sizes the tables that makeContainer writes into. For each node the selectors and
 * pages or lines come first, then the control, then the parameter bindings and conditions. The
 * tables hold plain pointers to nodes owned by the returned tree; moving that ownership up to a
 * parent leaves the nodes at the same address.
 */
#include "ui/editor/ControlFactory.h"

#include "dsp/framework/DSPCore.h"
#include "dsp/framework/ParameterBase.h"
#include "dsp/framework/ParameterList.h"
#include "plugin/PluginProcessor.h"
#include "ui/controls/DropdownListControl.h"
#include "ui/controls/HorizontalRadioButtonControl.h"
#include "ui/controls/HorizontalSliderControl.h"
#include "ui/controls/IncrementButtonControl.h"
#include "ui/controls/KnobSliderControl.h"
#include "ui/controls/ToggleButtonControl.h"
#include "ui/controls/TriggerButtonControl.h"
#include "ui/controls/ValueVisualizerControl.h"
#include "ui/controls/VerticalRadioButtonControl.h"
#include "ui/controls/VerticalSliderControl.h"
#include "ui/displays/FilterControl.h"
#include "ui/displays/SpectrogramControl.h"
#include "ui/editor/UIContainer.h"
#include "ui/layout/Colors.h"
#include "ui/layout/ControlType.h"
#include "ui/skin/JuceColour.h"

#include <stdexcept>

namespace Korvel::UI
{
namespace
{
constexpr int kMaxFallbackTitleLength = 50;

// A null type matches no tag, so makeLibraryControl returns null for it.
template <typename Tag> bool is(ControlTypeObject* type)
{
    return dynamic_cast<Tag*>(type) != nullptr;
}

// The design's tables are sized to the parameter count: an index beyond it is a design error.
template <typename T> T& entryAt(std::vector<T>& table, const Nullable<unsigned long>& index)
{
    // An unset index throws as well, so a caller for which the parameter is optional must test it
    // first.
    if (!index || *index >= table.size()) throw std::out_of_range("vector");
    return table[*index];
}
} // namespace

ControlFactory::ControlFactory() = default;
ControlFactory::~ControlFactory() = default;

// Both the processor and the design are dereferenced here and must not be null. Assigning empty
// lists drops the pointers that an earlier build left in these three tables.
void ControlFactory::prepare(juce::MouseListener* editorListener, DSP::PluginProcessor* pluginProcessor,
                             Design* pluginDesign)
{
    controlEditorListener = editorListener;
    processor = pluginProcessor;
    design = pluginDesign;

    const auto count = static_cast<std::size_t>(processor->getCore().getParameterList()->parameterCount);
    parameterControls.assign(count, {});
    parameterContainers.assign(count, {});
    dependentContainers.assign(count, {});

    // Collected in a local first, so an exception during the walk leaves the previous paths in
    // place.
    Design::ParameterPaths paths(count);
    Design::checkParametersPathsInContainer(&paths, &design->getStack(), {});
    parameterPaths = std::move(paths);
}

DSP::AudioParameterData ControlFactory::hostParameterAt(unsigned long index) const
{
    return processor->getParameterTrees().audioParameters.at(index);
}

std::unique_ptr<UIControl> ControlFactory::makeControlForType(ControlTypeObject*)
{
    return nullptr;
}

// The tests run in order and the first match wins: a tag that satisfies two of them gets the
// control of the earlier one.
std::unique_ptr<UIControl> ControlFactory::makeLibraryControl(ControlTypeObject* type)
{
    using namespace ControlType;
    if (is<Knob>(type)) return std::make_unique<KnobSliderControl>();
    if (is<VerticalSlider>(type)) return std::make_unique<VerticalSliderControl>();
    if (is<HorizontalSlider>(type)) return std::make_unique<HorizontalSliderControl>();
    if (is<ToggleButton>(type)) return std::make_unique<ToggleButtonControl>();
    if (is<TriggerButton>(type)) return std::make_unique<TriggerButtonControl>();
    if (is<IncrementButton>(type)) return std::make_unique<IncrementButtonControl>();
    if (is<HorizontalRadioButton>(type)) return std::make_unique<HorizontalRadioButtonControl>(*animationClock);
    if (is<VerticalRadioButton>(type)) return std::make_unique<VerticalRadioButtonControl>(*animationClock);
    if (is<DropdownList>(type)) return std::make_unique<DropdownListControl>(false, false);
    if (is<ParameterDropdownList>(type)) return std::make_unique<ParameterDropdownListControl>(this);
    if (is<Filter>(type)) return std::make_unique<FilterControl>();
    if (is<Spectrogram>(type)) return std::make_unique<SpectrogramControl>();
    if (is<ValueVisualizer>(type)) return std::make_unique<ValueVisualizerControl>();
    return nullptr;
}

// Pages are built by calling this again with the current node as parent. They finish before this
// node enters the tables, so a page is listed ahead of its parent under a parameter they share.
std::unique_ptr<UIContainer> ControlFactory::makeContainer(Container& d, UIContainer* parent)
{
    auto owned = std::make_unique<UIContainer>(d, this, parent);
    UIContainer& node = *owned;

    // A node that carries a control, or is a page, does not form a focus group of its own.
    if (!d.controlTypeIndex && d.kind != Container::KindPage)
        node.setFocusContainerType(juce::Component::FocusContainerType::focusContainer);

    node.setTitle(juce::String::fromUTF8(d.title.c_str()));
    if (d.color.isSet) node.colour = toJuceColour(d.color);

    if (d.showTitle)
    {
        node.titleLabel = std::make_unique<TitleLabel>(juce::String(), juce::String());
        // Clicks pass through the label to whatever lies beneath it.
        node.titleLabel->setInterceptsMouseClicks(false, false);
        node.addSkinUser(node.titleLabel.get());
        node.titleLabel->setText(juce::String::fromUTF8(d.title.c_str()), juce::dontSendNotification);
        node.addAndMakeVisible(*node.titleLabel);
    }

    int focusOrder = 1;
    // The slot is described by the parent, but the selector that switches its content sits on this
    // child.
    if (parent != nullptr && parent->description.slotParameter)
    {
        node.blockSelector = std::make_unique<DropdownListControl>(true, true);
        auto& selector = *node.blockSelector;
        selector.listener = &node;
        node.addSkinUser(&selector);
        node.addCachedRenderer(&selector);
        node.addHistoryUser(&selector);
        node.addAndMakeVisible(selector);
        selector.setExplicitFocusOrder(1);
        selector.setControlTitle(juce::String::fromUTF8(d.title.c_str()) + " block selection dropdown list", {});
        selector.setControlColour(juce::Colours::transparentBlack);
        focusOrder = 2;
    }

    if (d.activationParameter)
    {
        node.activationButton = std::make_unique<OnOffButtonControl>();
        auto& button = *node.activationButton;
        button.symbolColour = toJuceColour(Colors::text);
        node.addSkinUser(&button);
        node.addCachedRenderer(&button);
        node.addHistoryUser(&button);
        button.setControlColour(node.colour);
        node.addAndMakeVisible(button);
        // The counter runs on through the node: with a block selector at 1, this button gets 2 and
        // the page selector or the lines continue from 3. Without a selector the button gets 1.
        button.setExplicitFocusOrder(focusOrder++);
        button.setControlTitle(juce::String::fromUTF8(d.title.c_str()) + " block activation button", {});
    }

    if (!d.pages.empty())
    {
        node.pageSelector = std::make_unique<PageRadioButtonControl>(*animationClock);
        auto& selector = *node.pageSelector;
        node.addSkinUser(&selector);
        node.addCachedRenderer(&selector);
        selector.setWantsKeyboardFocus(true);
        selector.setControlColour(d.color.isSet ? node.colour : toJuceColour(Colors::lightGrey));
        node.addAndMakeVisible(selector);
        selector.setExplicitFocusOrder(focusOrder++);

        // The pages are all created up front and the first one starts visible, so their controls
        // are in the tables even while hidden.
        for (std::size_t i = 0; i < d.pages.size(); ++i)
        {
            auto page = makeContainer(d.pages[i], &node);
            node.content->addAndMakeVisible(*page);
            node.addCachedRenderer(page.get());
            page->setVisible(i == 0);
            node.pages.push_back(std::move(page));
        }
    }
    else
    {
        for (auto& line : node.description.lines)
            node.initLine(line, &focusOrder);
    }

    addSkinUser(&node);
    addHistoryUser(&node);

    // A type index beyond the design's list, or an empty entry in it, leaves the node without a
    // control instead of throwing.
    if (d.controlTypeIndex && design != nullptr && *d.controlTypeIndex < design->controlTypes.size())
    {
        if (auto* tag = design->controlTypes[*d.controlTypeIndex].get())
        {
            // A non-null result here replaces the library's control, even for a library tag.
            node.control = makeControlForType(tag);
            if (node.control == nullptr) node.control = makeLibraryControl(tag);
            if (node.control != nullptr)
            {
                auto& control = *node.control;
                node.addSkinUser(&control);
                node.addCachedRenderer(&control);
                node.addHistoryUser(&control);
                node.content->addAndMakeVisible(control);
            }
        }
    }

    if (d.slotParameter) entryAt(parameterContainers, d.slotParameter).push_back(&node);

    // The groups keep the order of the design's maps. A map binding parameters 4, none and 7 lists
    // the node and its control under 4 and 7 and yields a group with two keys. A parameter bound
    // under two keys is listed twice.
    if (!d.parameterMaps.empty())
    {
        DSP::ParametersData record;
        for (const auto& map : d.parameterMaps)
        {
            DSP::ParametersData::ParameterMap group;
            for (const auto& [key, parameter] : map)
            {
                if (!parameter) continue; // a slot left unbound: nothing to list or bind
                // A tag that built nothing lists no control: the refresh walks these lists.
                if (node.control != nullptr) entryAt(parameterControls, parameter).push_back(node.control.get());
                entryAt(parameterContainers, parameter).push_back(&node);
                group[key] = hostParameterAt(*parameter);
            }
            record.addGroup(std::move(group));
        }
        // Bound once, after the loop, so that the control receives the complete set of groups.
        if (node.control != nullptr) node.control->initControl(controlEditorListener, d, record);
    }

    // An untitled node takes its name from the control's parameter data, which is why this follows
    // initControl. If no host parameter is found, the title stays empty.
    if (node.control != nullptr && node.titleLabel != nullptr && node.titleLabel->getText().isEmpty())
    {
        juce::String name;
        if (const auto* first = node.control->getParametersData().getParameterData(0, 0ul);
            first != nullptr && first->audioParameter != nullptr)
            name = first->audioParameter->getName(kMaxFallbackTitleLength);
        node.setTitle(name);
        node.titleLabel->setText(name, juce::dontSendNotification);
    }

    // Both kinds of condition feed the same table, so a container tested by one parameter in both
    // sets is listed twice under it.
    if (d.activationConditions.isUsed || d.visibilityConditions.isUsed)
    {
        initConditionSet(d.activationConditions, &node);
        initConditionSet(d.visibilityConditions, &node);
    }

    if (d.alternativeParameter && !d.alternatives.empty())
        entryAt(dependentContainers, d.alternativeParameter).push_back(&node);

    // A slot's container is in this table as well as in parameterContainers, because a new slot
    // value concerns both what it shows and what it depends on.
    if (d.slotParameter) entryAt(dependentContainers, d.slotParameter).push_back(&node);

    if (d.activationParameter)
    {
        DSP::ParametersData record(hostParameterAt(*d.activationParameter));
        node.activationButton->initControl(controlEditorListener, d, record);
        // Binding titles the button after the container; it is the container's switch.
        node.activationButton->setControlTitle(
            juce::String::fromUTF8(d.title.c_str()) + " block activation button", {});
    }

    if (!d.pages.empty() && d.pageSelectorIndex && processor != nullptr)
    {
        // Number 3 looks for "PageSelector3" and binds to the first tree that has it; the break
        // prevents a second binding. If no tree has it, the selector is never bound and the node
        // is not listed as paged.
        const juce::String id = "PageSelector" + juce::String(static_cast<juce::int64>(*d.pageSelectorIndex));
        auto& trees = processor->getParameterTrees();
        for (auto* tree : trees.valueTreeStates)
        {
            if (tree == nullptr) continue;
            auto* hostParameter = tree->getParameter(id);
            if (hostParameter == nullptr) continue;

            const auto number = static_cast<std::size_t>(*d.pageSelectorIndex);
            // Grown on demand: number 3 on an empty table makes four entries, the first three of
            // them empty.
            if (pagedContainers.size() < number + 1) pagedContainers.resize(number + 1);
            pagedContainers[number].push_back(&node);
            DSP::ParametersData record(DSP::AudioParameterData{nullptr, hostParameter, tree});
            node.pageSelector->initControl(controlEditorListener, d, record);
            node.pageSelector->setControlTitle(juce::String::fromUTF8(d.title.c_str()) + " page selector", {});
            break;
        }
    }

    return owned;
}

void ControlFactory::initConditionSet(ParameterConditionSet set, UIContainer* container)
{
    for (const auto& condition : set.conditions)
        entryAt(dependentContainers, condition.parameter).push_back(container);
    // Nesting may go to any depth; the container is listed under the parameters of inner sets
    // exactly as under those of the outer one.
    for (auto& nested : set.conditionSets)
        initConditionSet(nested, container);
}

std::set<std::vector<Design::ParameterPathStage>> ControlFactory::getUiPathsForParameter(std::string parameterId)
{
    if (processor == nullptr) return {};
    const auto& list = *processor->getCore().getParameterList();
    const auto* parameter = list.getParameter(parameterId);
    // The processor's page selectors are found by ID too, but their index numbers a page container, not
    // a slot of the list: they have no paths.
    if (parameter == nullptr || !parameter->index || *parameter->index >= list.ownedParameters.size() ||
        list.ownedParameters[*parameter->index].get() != parameter)
        return {};
    return entryAt(parameterPaths, parameter->index);
}
} // namespace Korvel::UI
