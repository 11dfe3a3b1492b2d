#include "plugin/HostParameterTrees.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/IntParameter.h"
#include "plugin/ModulatableBoolParameter.h"
#include "plugin/ModulatableChoiceParameter.h"
#include "plugin/ModulatableFloatParameter.h"
#include "plugin/ModulatableIntParameter.h"
#include "ui/layout/Design.h"

#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Korvel::DSP
{
static_assert(std::is_same_v<ParameterList::SystemParametersData, UI::Design::PageContainerRecords>,
              "the design's page records are the list's system-parameter records");

namespace
{
// Model texts are UTF-8 (units carry "°"); JUCE's const char* constructor takes ASCII only.
juce::String fromModelText(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// Cut toward zero. A typed "nan" or "1e20" reaches here through the model's parser, and casting
// those to int is undefined: NaN gives 0 and the rest saturates (the host range clamps it anyway).
int cutTowardZero(float value)
{
    if (value != value) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

juce::ParameterID hostId(const Parameter& model)
{
    return {fromModelText(model.ID), 1};
}

// The adapters keep a pointer to the model parameter rather than a copy of its function: a
// destination chooser's parser is replaced each time the list adds a choice.
template <typename Attributes> Attributes withModelValueToText(Attributes attributes, Parameter* model)
{
    if (!model->stringFromValueFunction) return attributes;
    return attributes.withStringFromValueFunction(
        [model](auto value, int maximumLength)
        { return fromModelText(model->stringFromValueFunction(static_cast<float>(value), maximumLength)); });
}

template <typename Attributes, typename Convert>
Attributes withModelTextToValue(Attributes attributes, Parameter* model, Convert convert)
{
    if (!model->valueFromStringFunction) return attributes;
    return attributes.withValueFromStringFunction(
        [model, convert](const juce::String& text)
        { return convert(model->valueFromStringFunction(text.toStdString())); });
}

std::unique_ptr<ModulatableFloatParameter> makeFloat(FloatParameter* model)
{
    using Conversions = ParameterAttributes<FloatParameterAttributes>;
    // An empty conversion leaves JUCE's linear mapping in place (interval 0, skew 1).
    juce::NormalisableRange<float> range(
        model->minValue, model->maxValue,
        Conversions::getValueConversionFunctionFromBufferConversion(model->ratioToValueFunction),
        Conversions::getValueConversionFunctionFromBufferConversion(model->valueToRatioFunction),
        Conversions::getValueConversionFunctionFromBufferConversion(model->snapFunction));

    auto attributes = juce::AudioParameterFloatAttributes().withMeta(model->isMetaParameter);
    attributes = withModelValueToText(attributes, model);
    attributes = withModelTextToValue(attributes, model, [](float v) { return v; });
    return std::make_unique<ModulatableFloatParameter>(hostId(*model), fromModelText(model->displayName),
                                                       range, model->defaultValue, attributes);
}

std::unique_ptr<ModulatableBoolParameter> makeBool(BoolParameter* model)
{
    auto attributes = juce::AudioParameterBoolAttributes().withMeta(model->isMetaParameter);
    attributes = withModelValueToText(attributes, model); // a bool reaches the model as 0.0 or 1.0
    // NaN is not 0, so it reads as true.
    attributes = withModelTextToValue(attributes, model, [](float v) { return v != 0.0f; });
    return std::make_unique<ModulatableBoolParameter>(hostId(*model), fromModelText(model->displayName),
                                                      model->defaultValue != 0.0f, attributes);
}

std::unique_ptr<ModulatableIntParameter> makeInt(IntParameter* model)
{
    auto attributes = juce::AudioParameterIntAttributes().withMeta(model->isMetaParameter);
    attributes = withModelValueToText(attributes, model);
    attributes = withModelTextToValue(attributes, model, cutTowardZero);
    return std::make_unique<ModulatableIntParameter>(
        hostId(*model), fromModelText(model->displayName), cutTowardZero(model->minValue),
        cutTowardZero(model->maxValue), cutTowardZero(model->defaultValue), attributes);
}

// The host texts of a list of choices, made once per process for each distinct list and shared (JUCE's
// strings are counted references): the modulation destination choosers all hold one list of over a hundred
// names, and converting every list again for every instance was a fifth of building the trees. Looked up by
// a hash of the list's length and ends, so finding a list compares it whole only with its equal (in an
// ordered map each look-up compared whole lists along the way, a tenth of building the trees). Any thread.
struct ChoiceListHash
{
    std::size_t operator()(const std::vector<std::string>& choices) const
    {
        std::size_t hash = choices.size();
        if (!choices.empty())
        {
            const std::hash<std::string> text;
            hash = hash * 31u + text(choices.front());
            hash = hash * 31u + text(choices.back());
        }
        return hash;
    }
};

const juce::StringArray& choiceTexts(const std::vector<std::string>& choices)
{
    static std::mutex lock;
    static std::unordered_map<std::vector<std::string>, juce::StringArray, ChoiceListHash> made;
    const std::lock_guard<std::mutex> held(lock);
    auto found = made.find(choices);
    if (found == made.end())
    {
        juce::StringArray texts;
        texts.ensureStorageAllocated(static_cast<int>(choices.size()));
        for (const auto& choice : choices)
            texts.add(fromModelText(choice));
        found = made.emplace(choices, std::move(texts)).first;
    }
    // Entries are never removed and an unordered map keeps its elements in place when it grows.
    return found->second;
}

// The host texts found for each list of names a layout met, by the list's storage: choosers that share one
// list (the modulation destinations, 32 of them over 138 names) look it up once instead of each comparing
// it whole with the process's copy.
using TextsByList = std::unordered_map<const std::vector<std::string>*, const juce::StringArray*>;

std::unique_ptr<ModulatableChoiceParameter> makeChoice(ChoiceParameter* model, TextsByList& found)
{
    const std::vector<std::string>& names = model->choices;
    const juce::StringArray*& texts = found[&names];
    if (texts == nullptr) texts = &choiceTexts(names);
    const juce::StringArray& choices = *texts;

    // No value-to-text adapter: a choice's texts are its choice names.
    auto attributes = juce::AudioParameterChoiceAttributes().withMeta(model->isMetaParameter);
    attributes = withModelTextToValue(attributes, model, cutTowardZero);
    return std::make_unique<ModulatableChoiceParameter>(hostId(*model), fromModelText(model->displayName),
                                                        choices, cutTowardZero(model->defaultValue),
                                                        attributes);
}

// The host parameters a layout made, with their models: the tables are filled from these rather than by
// looking every parameter up again by its ID in its tree (a fifth of building the trees).
using MadeParameters = std::vector<std::pair<Parameter*, juce::RangedAudioParameter*>>;

template <typename Host>
void addLinked(HostParameterTrees::Tree::ParameterLayout& layout, std::unique_ptr<Host> host,
               Parameter* model, MadeParameters& made)
{
    host->modelParameter = model;
    made.emplace_back(model, host.get());
    layout.add(std::move(host));
}

HostParameterTrees::Tree::ParameterLayout layoutOf(const std::vector<Parameter*>& parameters,
                                                   MadeParameters& made)
{
    HostParameterTrees::Tree::ParameterLayout layout;
    TextsByList textsByList;
    for (auto* model : parameters)
    {
        if (model == nullptr) continue;
        // Most derived first would be wrong: a fraction is published as an int, a list as a choice.
        if (auto* f = model->as<FloatParameter>())
            addLinked(layout, makeFloat(f), model, made);
        else if (auto* b = model->as<BoolParameter>())
            addLinked(layout, makeBool(b), model, made);
        else if (auto* i = model->as<IntParameter>())
            addLinked(layout, makeInt(i), model, made);
        else if (auto* c = model->as<ChoiceParameter>())
            addLinked(layout, makeChoice(c, textsByList), model, made);
    }
    return layout;
}
} // namespace

HostParameterTrees::HostParameterTrees(juce::AudioProcessor& owner) : processor(owner) {}

HostParameterTrees::~HostParameterTrees() = default;

void HostParameterTrees::tearDown()
{
    valueTreeStates.clear();
    systemParameters.reset();
    hiddenParameters.reset();
    exposedParameters.reset();
}

ParameterList::SystemParametersData HostParameterTrees::numberPageContainers(UI::Design& design)
{
    ParameterList::SystemParametersData records;
    design.pageContainerCount = 0ul;
    design.checkPageContainers(&records, design.getStack());
    return records;
}

void HostParameterTrees::addPageSelectors(ParameterList& list,
                                          const ParameterList::SystemParametersData& records)
{
    // Grown only: the lists and the name map point at whatever the table already holds.
    if (list.ownedExtraParameters.size() < records.size()) list.ownedExtraParameters.resize(records.size());

    for (const auto& [number, titles] : records)
    {
        if (!number.has_value() || titles.size() < 2) continue;
        auto selector = std::make_unique<ChoiceParameter>(number, "PageSelector" + std::to_string(*number), 0,
                                                          ChoiceParameterAttributes(titles));
        // A page turn is no undo step.
        selector->isUIOnly = true;
        list.addExtraParameter(std::move(selector), *number);
    }
}

HostParameterTrees::Tree::ParameterLayout
HostParameterTrees::createParameterLayout(const std::vector<Parameter*>& parameters)
{
    MadeParameters made;
    return layoutOf(parameters, made);
}

void HostParameterTrees::build(ParameterList& list, UI::Design& design, Tree::Listener* listener)
{
    build(list, numberPageContainers(design), listener);
}

void HostParameterTrees::build(ParameterList& list, const ParameterList::SystemParametersData& pageRecords,
                               Tree::Listener* listener)
{
    addPageSelectors(list, pageRecords);

    audioParameters.assign(list.ownedParameters.size(), AudioParameterData{});
    systemAudioParameters.assign(list.ownedExtraParameters.size(), AudioParameterData{});

    MadeParameters exposedMade;
    MadeParameters hiddenMade;
    MadeParameters systemMade;
    exposedParameters = std::make_unique<Tree>(processor, nullptr, juce::Identifier("ExposedParameters"),
                                               layoutOf(list.hostParameters, exposedMade));
    hiddenParameters = std::make_unique<Tree>(dummyProcessor, nullptr, juce::Identifier("HiddenParameters"),
                                              layoutOf(list.internalParameters, hiddenMade));
    systemParameters = std::make_unique<Tree>(dummyProcessor, nullptr, juce::Identifier("SystemParameters"),
                                              layoutOf(list.extraParameters, systemMade));
    valueTreeStates = {exposedParameters.get(), hiddenParameters.get(), systemParameters.get()};

    // By the host parameters' own IDs: a model parameter without a host parameter has no adapter to
    // listen to, and converting every model ID again was a string made and freed per parameter.
    auto listen = [listener](Tree& tree, const MadeParameters& made)
    {
        if (listener == nullptr) return;
        for (const auto& [model, host] : made)
            tree.addParameterListener(host->paramID, listener);
    };
    listen(*exposedParameters, exposedMade);
    listen(*hiddenParameters, hiddenMade);
    listen(*systemParameters, systemMade);

    linkedParameters.clear();
    linkedParameters.reserve(exposedMade.size() + hiddenMade.size() + systemMade.size());
    for (const auto* made : {&exposedMade, &hiddenMade, &systemMade})
        for (const auto& [model, host] : *made)
            linkedParameters.emplace_back(host, model);

    // A record names a tree only where that tree holds the parameter's host parameter; a parameter
    // of a kind without one keeps a null host parameter and no tree.
    for (auto* model : list.extraParameters)
        if (model->index.has_value()) systemAudioParameters.at(*model->index) = {model, nullptr, nullptr};
    for (const auto& [model, host] : systemMade)
        if (model->index.has_value())
            systemAudioParameters.at(*model->index) = {model, host, systemParameters.get()};

    for (unsigned long i = 0; i < list.ownedParameters.size(); ++i)
        audioParameters.at(i).parameter = list.ownedParameters[i].get();
    for (auto [made, tree] : {std::pair{&exposedMade, exposedParameters.get()},
                              std::pair{&hiddenMade, hiddenParameters.get()}})
        for (const auto& [model, host] : *made)
            if (model->index.has_value()) audioParameters.at(*model->index) = {model, host, tree};
}
} // namespace Korvel::DSP
