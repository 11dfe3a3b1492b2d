#pragma once

#include "dsp/framework/BufferPoolUser.h"
#include "dsp/framework/ChoiceList.h"
#include "dsp/framework/HistoryUser.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterBase.h"
#include "dsp/framework/ParameterRelationship.h"
#include "dsp/framework/Visualizable.h"
#include "dsp/framework/VisualizedValueSet.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvel::DSP
{
class Parameter;
class StringParameter;
class StringArrayParameter;
class SourceParameter;
class DestinationParameter;

// Owns every parameter of an instance by index, finds them by ID and files them in the typed lists the
// rest of the system walks. Root of the parameters' undo-history tree and pool owner of their values.
// Built on one thread; afterwards the lists and the map are only read.
class ParameterList : public Visualizable::Listener, public BufferPoolUser<float>, public HistoryUser
{
public:
    // Room in the set of shown values for modulators and modulation nodes, besides the parameter values.
    static constexpr std::size_t kVisualizationHeadroom = 64;

    // Per paged container of the editor's design, in the design's walk order: its number and its page
    // titles. The processor makes its page selectors from these.
    using SystemParametersData = std::vector<std::pair<Nullable<unsigned long>, std::vector<std::string>>>;

    explicit ParameterList(unsigned long parameterCount = 0);
    ~ParameterList() override;

    // Takes ownership and files the parameter. Its index must be below the slot count
    // (std::out_of_range otherwise) and its slot still empty (std::invalid_argument otherwise). A
    // destination chooser takes destinationChoices as its choices.
    void addParameter(std::unique_ptr<ParameterBase> parameter);
    // The processor's own numeric parameters (such as its page selectors): owned and found by ID, filed in
    // `extraParameters` only.
    void addExtraParameter(std::unique_ptr<ParameterBase> parameter);
    // As above, into slot `slot` of `ownedExtraParameters` (the system table, indexed by system index),
    // which grows to reach it; other new slots stay empty. The slot must be empty
    // (std::invalid_argument otherwise): the lists still point at a parameter already there.
    void addExtraParameter(std::unique_ptr<ParameterBase> parameter, unsigned long slot);
    // The first parameter added with this ID, or null.
    ParameterBase* getParameter(const std::string& id) const;

    // Any thread (the audio thread included): the value starts or stops being shown.
    void onVisualizationStarted(Visualizable* v) override;
    void onVisualizationEnded(Visualizable* v) override;

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }

    std::vector<Parameter*> parameters;
    std::vector<Parameter*> hostParameters;
    std::vector<Parameter*> internalParameters;
    std::vector<Parameter*> modulatableParameters;
    VisualizedValueSet visualizedValues;
    // Any thread: an editor shows the values (the core sets it as one opens and closes). The ramped values
    // filed here read it, and work out what they show of their modulation only while it is set.
    std::atomic<bool> editorShown{false};
    std::vector<StringParameter*> stringParameters;
    std::vector<StringArrayParameter*> stringArrayParameters;
    std::vector<Parameter*> extraParameters;
    std::vector<StringParameter*> extraStringParameters;
    std::vector<SourceParameter*> sourceParameters;
    std::vector<DestinationParameter*> destinationParameters;
    // "- None -" and every modulatable host parameter's ID in the order added: the one list every
    // destination chooser holds.
    ChoiceList destinationChoices;
    std::vector<std::string> sourceNames;
    std::map<std::string, ParameterBase*> parametersById;
    std::vector<std::unique_ptr<ParameterRelationship>> relationships;
    std::vector<std::unique_ptr<ParameterBase>> ownedParameters;
    std::vector<std::unique_ptr<ParameterBase>> ownedExtraParameters;
    unsigned long parameterCount;
};
} // namespace Korvel::DSP
