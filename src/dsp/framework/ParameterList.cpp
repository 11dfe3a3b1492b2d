/*
 * Takes ownership of parameters by index or slot, records each under its ID and files raw pointers
 * in the lists that match its dynamic type. Both ways of adding test for a null, misplaced or
 * doubled parameter before they store it, then file it through a pointer taken before the move.
 * Modulatable parameters and destination choosers may arrive in either order, because one choice
 * list serves all choosers and a new entry widens those already filed. The visualization callbacks
 * touch nothing but the set of shown values.
 */
#include "dsp/framework/ParameterList.h"

#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/DestinationParameter.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/SourceParameter.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"

#include <stdexcept>

namespace Korvel::DSP
{
// Creates `count` empty slots, and addParameter does not grow them. The "none" text takes choice
// 0, so the first modulatable parameter's ID becomes choice 1.
ParameterList::ParameterList(unsigned long count)
    : destinationChoices(std::vector<std::string>{ListParameter::kNoneText}), ownedParameters(count),
      parameterCount(count)
{
    visualizedValues.reserve(kVisualizationHeadroom);
}

// Emptied in the body, while the map, the typed lists and the set of shown values still exist.
// Relationships outlast the parameters.
ParameterList::~ParameterList()
{
    // Owned parameters go first, each list from its last entry to its first.
    while (!ownedExtraParameters.empty())
        ownedExtraParameters.pop_back();
    while (!ownedParameters.empty())
        ownedParameters.pop_back();
    while (!relationships.empty())
        relationships.pop_back();
}

void ParameterList::addParameter(std::unique_ptr<ParameterBase> parameter)
{
    if (!parameter || !parameter->index.has_value())
        throw std::invalid_argument("a parameter needs an index");
    const unsigned long i = *parameter->index;
    if (i >= ownedParameters.size())
        throw std::out_of_range("parameter index " + std::to_string(i) + " beyond the parameter slots");
    // Replacing would destroy a parameter the lists still point at.
    if (ownedParameters[i] != nullptr)
        throw std::invalid_argument("parameter index " + std::to_string(i) + " added twice");

    ParameterBase* base = parameter.get();
    ownedParameters[i] = std::move(parameter);
    // An ID already in the map keeps its entry: a second parameter with that ID is owned and
    // listed, but lookups still give the first.
    parametersById.emplace(base->ID, base);
    // A walk over the shown values may have looked its index up while the place was empty.
    visualizedValues.renewWalk();

    if (auto* p = base->as<Parameter>())
    {
        addHistoryUser(p);
        (p->isHostParameter ? hostParameters : internalParameters).push_back(p);
        parameters.push_back(p);

        // A value of another kind skips this whole branch, so its parameter is offered as no
        // modulation destination, even when marked modulatable.
        if (auto* value = dynamic_cast<ContinuousParameterValue*>(p->parameterValue.get()))
        {
            if (value->id.has_value())
            {
                value->listener = this;
                value->setEditorFlag(&editorShown);
            }
            initSubBufferPoolUser(value);
            // Asks for one place beyond the present capacity, so that parameter values do not eat
            // into the headroom reserved by the constructor.
            visualizedValues.reserve(visualizedValues.capacity() + 1);
            if (p->isHostParameter && p->isModulatable)
            {
                modulatableParameters.push_back(p);
                // Appended once for every chooser: they share the list.
                destinationChoices.append(p->ID);
                // Reaches the choosers filed so far; a later one is handed the list with this ID
                // already in it.
                for (auto* chooser : destinationParameters)
                    chooser->widenToChoices();
            }
        }

        if (auto* destination = p->as<DestinationParameter>())
        {
            destinationParameters.push_back(destination);
            destination->shareChoices(destinationChoices);
        }
        else if (auto* source = p->as<SourceParameter>())
        {
            sourceParameters.push_back(source);
            // Copies the names known now. One put in `sourceNames` afterwards does not reach this
            // parameter from here, so the names have to be filled in first.
            for (const auto& name : sourceNames)
                source->addValue(name);
        }
    }
    else if (auto* text = base->as<StringParameter>())
    {
        addHistoryUser(text);
        stringParameters.push_back(text);
    }
    else if (auto* array = base->as<StringArrayParameter>())
    {
        addHistoryUser(array);
        stringArrayParameters.push_back(array);
    }
}

void ParameterList::addExtraParameter(std::unique_ptr<ParameterBase> parameter)
{
    // The size is the first place past the end, so gaps are not filled: with slots 0 and 5 taken,
    // the next parameter goes to slot 6.
    addExtraParameter(std::move(parameter), ownedExtraParameters.size());
}

void ParameterList::addExtraParameter(std::unique_ptr<ParameterBase> parameter, unsigned long slot)
{
    if (!parameter)
        throw std::invalid_argument("no extra parameter to add");
    if (slot >= ownedExtraParameters.size())
        ownedExtraParameters.resize(slot + 1);
    // A slot just created is empty, so this throws only for one that existed before, and then the
    // table has not grown.
    if (ownedExtraParameters[slot] != nullptr)
        throw std::invalid_argument("extra parameter slot " + std::to_string(slot) + " taken twice");

    ParameterBase* base = parameter.get();
    ownedExtraParameters[slot] = std::move(parameter);
    parametersById.emplace(base->ID, base);
    if (auto* p = base->as<Parameter>())
    {
        addHistoryUser(p);
        extraParameters.push_back(p);
    }
    else if (auto* text = base->as<StringParameter>())
    {
        addHistoryUser(text);
        extraStringParameters.push_back(text);
    }
}

ParameterBase* ParameterList::getParameter(const std::string& id) const
{
    const auto it = parametersById.find(id);
    return it == parametersById.end() ? nullptr : it->second;
}

void ParameterList::onVisualizationStarted(Visualizable* v)
{
    visualizedValues.insert(v);
}

void ParameterList::onVisualizationEnded(Visualizable* v)
{
    visualizedValues.erase(v);
}
} // namespace Korvel::DSP
