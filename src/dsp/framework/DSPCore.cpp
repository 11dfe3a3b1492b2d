#include "dsp/framework/DSPCore.h"

#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/RandomManager.h"
#include "dsp/framework/ResidentCode.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/Synth.h"
#include "dsp/framework/SynthVoice.h"
#include "dsp/modulation/MidiHandler.h"
#include "dsp/modulation/ModulationManager.h"
#include "plugin/model/ApproximatelyEqual.h"
#include "plugin/model/PresetManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace Korvel::DSP
{
DSPCore::DSPCore(std::shared_ptr<ParameterList> list, const PluginProperties& productProperties)
    : properties(productProperties), bufferPool(std::make_shared<BufferPool<float>>())
{
    takesBlockCalls();
    presetManager =
        std::make_unique<PresetManager>(list, properties.presetExtension, properties.presetCategories);
    historyManager = std::make_unique<HistoryManager>(HistoryManager::kDefaultMaxSteps);
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    list->setHistoryManager(historyManager.get());
    initParameterList(list);
    wokenWordCount = (list->parameters.size() + 63) / 64;
    wokenWords = std::make_unique<std::atomic<std::uint64_t>[]>(wokenWordCount);
    for (std::size_t place = 0; place < list->parameters.size(); ++place)
        list->parameters[place]->parameterValue->setWakeFlag(&valuesWoken, &wokenWords[place / 64],
                                                             std::uint64_t{1} << (place % 64));
    // Also for a core that runs without init.
    activeValues.reserve(list->parameters.size());
    wokenValues.reserve(list->parameters.size());
    valueIsActive.assign(list->parameters.size(), 0);
    shownEntries.reserve(list->visualizedValues.capacity());
    initSubBufferPoolUser(list.get());
    setBufferPool(bufferPool);

    for (auto* text : list->stringParameters)
        text->listener = this;
    for (auto* array : list->stringArrayParameters)
        array->listener = this;

    randomManager = std::make_unique<RandomManager>(list);

    presetManager->stateListener = this;
    presetManager->loadDefaultPreset();
    historyManager->setListener(this);
    randomManager->stateListener = this;
    // Last, so that the handler is the first child, ahead of the product's graph.
    if (properties.hasMidiInput)
    {
        midiHandler = std::make_shared<MidiHandler>();
        addProcessBlock(midiHandler);
    }
}

DSPCore::~DSPCore()
{
    synthEngine.reset();
    modulationManager.reset();
    midiHandler.reset();
    randomManager.reset();
    historyManager.reset();
    presetManager.reset();
}

void DSPCore::setRandomManager(std::unique_ptr<RandomManager> manager)
{
    randomManager = std::move(manager);
    randomManager->initParameterList(parameterList);
    randomManager->stateListener = this;
}

ModulationManager* DSPCore::getModulationManager()
{
    if (modulationManager == nullptr)
    {
        modulationManager = std::make_shared<ModulationManager>(parameterList);
        addProcessBlock(modulationManager);
    }
    return modulationManager.get();
}

void DSPCore::handleParameterChange(Parameter& parameter, float hostValue)
{
    // A host may hand NaN or a value beyond the range: everyone hears the value the model takes, so a
    // chooser's value always names one of its entries.
    const float value = parameter.clamp(hostValue);
    if (!isLoadingState()) parameter.setValue(value);
    if (parameter.isUIOnly.load()) return;
    updateParameterRelationships(parameter.index, value);
    // The manager takes the settings of its modulators and nodes; the product still hears every change.
    if (modulationManager != nullptr) modulationManager->routeParameterChange(parameter.index, value);
    parameterChanged(parameter.index, value);
    commitMemoryUnlessHeld();
}

void DSPCore::handleParameterChangeInRealTime(Parameter& parameter, float hostValue)
{
    realTimeRoad(parameter, hostValue, 0);
}

void DSPCore::realTimeRoad(Parameter& parameter, float hostValue, int depth)
{
    const float value = parameter.clamp(hostValue);
    if (!isLoadingState()) parameter.setValueWithoutHistory(value);
    if (parameter.isUIOnly.load()) return;
    // During a state report the host's echoes run the reactions, not the relationships, as on the message
    // thread, where host sync is off meanwhile.
    if (!isLoadingState()) applyRelationshipsInRealTime(parameter.index, value, depth);
    if (modulationManager != nullptr) modulationManager->routeParameterChangeInRealTime(parameter.index, value);
    parameterChanged(parameter.index, value);
}

void DSPCore::applyRelationshipsInRealTime(Nullable<unsigned long> parameter, float value, int depth)
{
    // Nesting is counted along the calls, not per thread: the audio thread's first use of a thread-local
    // in a plug-in's library allocates. Without relationships (this product) nothing is looked at.
    if (parameterList->relationships.empty() || depth >= kMaxRelationshipDepth) return;
    applyRelationships(
        parameter, value,
        [this, depth](Nullable<unsigned long> p, float current) { applyRelationshipsInRealTime(p, current, depth + 1); },
        [this, depth](Nullable<unsigned long> related, float relatedValue)
        {
            Parameter* p = related.has_value() ? getParameterAt(*related) : nullptr;
            if (p == nullptr) return;
            // The model moves at once; what it already holds needs no road (nor an endless one).
            const float taken = p->clamp(relatedValue);
            if (approximatelyEqual(p->getRawValue(), taken)) return;
            realTimeRoad(*p, taken, depth + 1);
            if (listener != nullptr) listener->relatedParameterChanged(related, taken);
        });
}

void DSPCore::applyDeferredChanges()
{
    if (modulationManager != nullptr) modulationManager->applyPendingRoutes();
    commitMemoryUnlessHeld();
}

void DSPCore::processSubBlock(unsigned long start, unsigned long n)
{
    setBlockBufferOffset(start);
    // A block at rest (a silence whose echoes died, in the usual product) with nothing else to do: the
    // product's one look instead of the calls around process, which would find nothing.
    if (mayPlayAtRest && blockCallsIdle() && playAtRest(n))
    {
        // What preProcess does when it finds nothing else.
        ranSinceClear = true;
        if (modulationManager != nullptr) modulationManager->startBlock(n);
        return;
    }
    preProcess(n);
    setVoiceIndex(0, 0);
    if (modulationManager != nullptr) modulationManager->setVoiceIndex(0, 0);
    // Most blocks of a setting without modulation have no modulator to run: no call.
    if (modulationManager != nullptr && modulationManager->hasWork()) runModulationManager(n);
    for (unsigned long bus = 0; bus < outputBuses.size(); ++bus)
        process(n, bus);
    postProcess(n);
}

bool DSPCore::blockCallsIdle() const
{
    // preProcess's looks, then postProcess's (a listener walks only shown values, and the set's copy).
    if (bufferPool->isRebuildRequested() || clearRequested.load(std::memory_order_relaxed) ||
        valuesWoken.load(std::memory_order_relaxed) || !activeValues.empty() || !blockCallsReachNone())
        return false;
    if (modulationManager != nullptr && (modulationManager->hasWork() || modulationManager->hasDisplaysToReport()))
        return false;
    return listener == nullptr || (shownEntries.empty() && parameterList->visualizedValues.walkIsCurrent());
}

void DSPCore::runModulationManager(unsigned long n)
{
    if (modulationManager == nullptr || !modulationManager->hasWork()) return;
    ModulationManagerData data;
    data.bus.channelBuffers = inputBuses.empty() ? nullptr : inputBuses[0].channels;
    data.bus.offset = getBlockBufferOffset();
    const unsigned long channels = modulationManager->getNumChannels();
    modulationManager->processBlock(data, n, Range<unsigned long>{0, channels - 1});
}

void DSPCore::synthInit(Synth* synth)
{
    if (auto* user = dynamic_cast<ParameterListUser*>(synth)) addParameterListUser(user);
    const unsigned long voices = synth->getNumVoices();
    for (unsigned long i = 0; i < voices; ++i)
    {
        SynthVoice* voice = synth->getVoice(i);
        if (auto* user = dynamic_cast<ParameterListUser*>(voice))
        {
            addParameterListUser(user);
            user->setVoiceIndex(voice->getVoiceNumber(), 0);
        }
    }
    if (modulationManager != nullptr) modulationManager->setVoicesCount(voices);
}

void DSPCore::synthVoiceNoteOn(SynthVoice* voice)
{
    if (modulationManager == nullptr) return;
    for (Modulator* m : modulationManager->getModulators())
        if (m != nullptr) m->noteOn(voice->getVoiceNumber());
}

void DSPCore::synthVoiceNoteOff(SynthVoice* voice)
{
    if (modulationManager == nullptr) return;
    for (Modulator* m : modulationManager->getModulators())
        if (m != nullptr) m->noteOff(voice->getVoiceNumber());
}

void DSPCore::synthVoiceWillProcess(SynthVoice* voice, unsigned long n)
{
    setVoiceIndex(voice->getVoiceNumber(), voice->getVoicesCount());
    if (modulationManager != nullptr)
        modulationManager->setVoiceIndex(voice->getVoiceNumber(), voice->getVoicesCount());
    runModulationManager(n);
}

void DSPCore::synthWillProcessWithNoVoice(unsigned long n)
{
    setVoiceIndex(0, 0);
    if (modulationManager != nullptr) modulationManager->setVoiceIndex(0, 0);
    runModulationManager(n);
}

void DSPCore::setMaximumBlockSize(unsigned long n)
{
    maximumBlockSize = std::clamp(n, kMinimumBlockSize, kPoolBufferSize);
}

void DSPCore::init(unsigned long numChannels, float rate)
{
    // First, so that the blocks size their per-block state by it.
    bufferPool->requestBufferSize(maximumBlockSize);
    ProcessBlock::init(numChannels, rate);
    for (auto& bus : inputBuses)
        bus.resize(numChannels);
    for (auto& bus : outputBuses)
        bus.resize(numChannels);

    auto [singles, arrays] = getTotalWorkBufCountNeeded();
    // A modulated value holds its array outside any processing call.
    arrays += parameterList->modulatableParameters.size();
    bufferPool->request(singles, arrays, numChannels, maximumBlockSize);
    // Built here, while nothing processes: at the first block the rebuild was some 770 allocations on the
    // audio thread (15 to 18 ms where a block has 10.7).
    bufferPool->preProcess();

    for (auto* p : parameterList->parameters)
        p->parameterValue->init(numChannels, static_cast<double>(rate));
    const std::size_t valueCount = parameterList->parameters.size();
    activeValues.clear();
    activeValues.reserve(valueCount);
    wokenValues.reserve(valueCount);
    valueIsActive.assign(valueCount, 0);
    ++valuesGeneration;
    shownEntries.reserve(parameterList->visualizedValues.capacity());
    // The values that settle without a ramp do so here, while nothing processes: the first block looks
    // only at the others, instead of filling every value's buffer on the audio thread.
    // A value's bit goes before it settles, so that a target set meanwhile wakes it again.
    valuesWoken.store(false);
    for (std::size_t place = 0; place < valueCount; ++place)
    {
        const std::uint64_t bit = std::uint64_t{1} << (place % 64);
        wokenWords[place / 64].fetch_and(~bit);
        if (parameterList->parameters[place]->parameterValue->settleBeforeFirstBlock(maximumBlockSize))
            continue;
        wokenWords[place / 64].fetch_or(bit);
        valuesWoken.store(true);
    }
    // A clear asked for before the tree runs (the default preset's at construction, a state restored
    // before a prepare) is done here as well: the first block has nothing to forget.
    if (clearRequested.load() && clearRequested.exchange(false)) clearTree();
    commitMemoryUnlessHeld();
    // The process's first preparation: the code and tables the first blocks run are read here instead.
    ResidentCode::readOnce();
}

void DSPCore::preProcess(unsigned long n)
{
    bufferPool->preProcess();
    // A preset, state or randomisation asked to forget what the tree holds: done before this block, so
    // the block's own input stays (left to its end, the echoes of the first block after a state load, or
    // after a host restored a session, were lost).
    // Read first: an exchange every block is a locked write nobody needs.
    // A tree that has not run since its last clear holds nothing to forget (a host restoring a state
    // between a prepare and the first block).
    if (clearRequested.load(std::memory_order_relaxed) && clearRequested.exchange(false) && ranSinceClear)
        clearTree();
    ranSinceClear = true;
    if (modulationManager != nullptr) modulationManager->startBlock(n);
    ProcessBlock::preProcess(n);
    // Only values that ramp, are modulated or have something to report run; a new target or a start or
    // end of modulation anywhere (the children's hooks too) has every value looked at again. Most blocks
    // have none: their call saves no registers for the loops.
    if (valuesWoken.load(std::memory_order_relaxed) || !activeValues.empty()) processValues(n);
}

void DSPCore::clearTree()
{
    clear();
    ranSinceClear = false;
}

void DSPCore::processValues(unsigned long n)
{
    if (valuesWoken.load(std::memory_order_relaxed) && valuesWoken.exchange(false, std::memory_order_acq_rel))
        takeWokenValues();
    if (!activeValues.empty()) ++valuesGeneration;
    for (const auto& active : activeValues)
        if (active.ramped != nullptr)
            active.ramped->process(n);
        else
            active.value->process(n);
}

void DSPCore::takeWokenValues()
{
    const auto& parameters = parameterList->parameters;
    wokenValues.clear();
    for (std::size_t w = 0; w < wokenWordCount; ++w)
    {
        if (wokenWords[w].load(std::memory_order_relaxed) == 0) continue;
        std::uint64_t bits = wokenWords[w].exchange(0, std::memory_order_acq_rel);
        while (bits != 0)
        {
            const std::size_t place = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (place >= parameters.size() || valueIsActive[place] != 0) continue;
            valueIsActive[place] = 1;
            ParameterValue* value = parameters[place]->parameterValue.get();
            wokenValues.push_back({static_cast<std::uint32_t>(place), value, value->asRamped()});
        }
    }
    // Merged from the back into the list's order, the order the values always ran in (within the room
    // reserved at init).
    std::size_t kept = activeValues.size();
    std::size_t woken = wokenValues.size();
    activeValues.resize(kept + woken);
    for (std::size_t to = activeValues.size(); woken > 0;)
        activeValues[--to] = kept > 0 && activeValues[kept - 1].place > wokenValues[woken - 1].place
                                 ? activeValues[--kept]
                                 : wokenValues[--woken];
}

void DSPCore::onUIAppeared()
{
    parameterList->editorShown.store(true);
}

void DSPCore::onUIDisappeared()
{
    parameterList->editorShown.store(false);
}

void DSPCore::postProcess(unsigned long n)
{
    // Without a listener nobody hears the shown values: the set and its lock are left alone, and what
    // changed stays marked for the first block that has one.
    if (listener != nullptr)
    {
        VisualizedValueSet& set = parameterList->visualizedValues;
        if (set.refreshWalk())
        {
            // Within the room reserved: the set holds no more entries than it has room for.
            shownEntries.resize(set.walkSize());
            for (std::size_t i = 0; i < shownEntries.size(); ++i)
                resolveShown(shownEntries[i], set.walkEntry(i));
        }
        // A parameter added to the list renews the walk (see ParameterList::addParameter); a parameter given
        // another value is found here.
        for (ShownEntry& entry : shownEntries)
        {
            if (entry.parameter != nullptr && entry.parameter->parameterValue.get() != entry.parameterValue)
                [[unlikely]] resolveShown(entry, entry.visualizable);
            VisualizableValue* shown = entry.shown;
            const auto state = shown->state.load();
            if (state == VisualizableValue::kShown && shown->changed.load(std::memory_order_relaxed))
            {
                // A stepped parameter converts its shown values into steps; the values only matter when they
                // are published.
                if (entry.stepped != nullptr) entry.stepped->getModulatedValue();
                // Only this thread raises the flag (as it publishes): a plain store lowers it.
                shown->changed.store(false, std::memory_order_relaxed);
                const unsigned long count =
                    std::min<unsigned long>(shown->channelCount.load(), shown->values.size());
                // The listener takes the values in the call, and only this thread writes them: they go out as
                // they are, without a copy.
                listener->visualizableValueChanged(entry.visualizable->id, shown->values.data(), count,
                                                   shown->displayMin, shown->displayMax,
                                                   shown->displayCentre);
            }
            else if (state == VisualizableValue::kEnded)
            {
                listener->visualisationEnded(entry.visualizable->id);
            }
        }
    }

    if (modulationManager != nullptr) modulationManager->endBlock();
    ProcessBlock::postProcess(n);
    if (!activeValues.empty()) postProcessValues(n);
}

void DSPCore::postProcessValues(unsigned long n)
{
    for (const auto& active : activeValues)
        if (active.ramped != nullptr)
            active.ramped->postProcess(n);
        else
            active.value->postProcess(n);
    std::erase_if(activeValues,
                  [this](const ActiveValue& active)
                  {
                      if (active.ramped != nullptr ? !active.ramped->isSettled() : !active.value->isSettled())
                          return false;
                      valueIsActive[active.place] = 0;
                      return true;
                  });
}

void DSPCore::resolveShown(ShownEntry& entry, Visualizable* v)
{
    entry = ShownEntry{};
    entry.visualizable = v;
    entry.shown = &v->value;
    if (!v->id.has_value()) return;
    entry.parameter = dynamic_cast<Parameter*>(parameterList->ownedParameters.at(*v->id).get());
    entry.parameterValue = entry.parameter != nullptr ? entry.parameter->parameterValue.get() : nullptr;
    if (VisualizableValue* modulated =
            entry.parameterValue != nullptr ? entry.parameterValue->getModulatedValue() : nullptr)
    {
        entry.shown = modulated;
        // A value is mostly its own shown record (v itself): it still shows steps.
        if (dynamic_cast<IntParameter*>(entry.parameter) != nullptr) entry.stepped = entry.parameter;
    }
}

void DSPCore::updateStringParameter(Nullable<unsigned long> id, std::string value)
{
    if (listener == nullptr) return;
    listener->stringParameterChanged(id, value);
    stringParameterChanged(id, std::move(value));
}

void DSPCore::updateArrayParameter(Nullable<unsigned long> id, StringArrayValues values)
{
    if (listener == nullptr) return;
    listener->stringArrayParameterChanged(id, values);
    stringArrayParameterChanged(id, std::move(values));
}

void DSPCore::onStateLoaded(bool clearDsp, bool clearHistory)
{
    loadingState.exchange(true);
    if (clearDsp) clearRequested.exchange(true);
    if (listener != nullptr) listener->onStateLoaded();
    if (clearHistory) historyManager->clear();
    loadingState.exchange(false);
}

float DSPCore::rawValueOf(Nullable<unsigned long> parameter)
{
    auto* p = dynamic_cast<Parameter*>(parameterList->ownedParameters.at(parameter.value()).get());
    if (p == nullptr)
        throw std::invalid_argument("a condition or relationship names a parameter without a value");
    return p->getRawValue();
}

bool DSPCore::conditionHolds(const ParameterCondition& c)
{
    const float v = rawValueOf(c.parameter);
    auto equal = [&]
    {
        if (c.values.empty()) return v == c.value;
        return std::find(c.values.begin(), c.values.end(), v) != c.values.end();
    };
    switch (c.type)
    {
    case ParameterCondition::Equal:
        return equal();
    case ParameterCondition::NotEqual:
        return !equal();
    case ParameterCondition::Greater:
        return v > c.value;
    case ParameterCondition::Less:
        return v < c.value;
    default:
        return true; // a test we do not know does not hide anything
    }
}

bool DSPCore::isConditionMet(const ParameterConditionSet& set)
{
    const bool isOr = set.operation == ParameterConditionSet::Or;
    for (const auto& c : set.conditions)
        if (conditionHolds(c) == isOr) return isOr;
    for (const auto& nested : set.conditionSets)
        if (isConditionMet(nested) == isOr) return isOr;
    return !isOr;
}

bool DSPCore::conditionSetContainsParameter(const ParameterConditionSet& set,
                                            Nullable<unsigned long> parameter) const
{
    for (const auto& c : set.conditions)
        if (c.parameter == parameter) return true;
    for (const auto& nested : set.conditionSets)
        if (conditionSetContainsParameter(nested, parameter)) return true;
    return false;
}

void DSPCore::updateParameterRelationships(Nullable<unsigned long> parameter, float value)
{
    // Counts nesting on this thread: the re-application below and the host's echo of every change.
    thread_local int depth = 0;
    if (depth >= kMaxRelationshipDepth) return;
    struct Nesting
    {
        Nesting(int& d) : d(d) { ++d; }
        ~Nesting() { --d; }
        int& d;
    } nesting(depth);

    applyRelationships(
        parameter, value, [this](Nullable<unsigned long> p, float current) { updateParameterRelationships(p, current); },
        [this](Nullable<unsigned long> related, float relatedValue)
        {
            if (listener != nullptr) listener->setParameterValue(related, relatedValue);
        });
}

template <typename Reapply, typename SetRelated>
void DSPCore::applyRelationships(Nullable<unsigned long> parameter, float value, Reapply&& reapply,
                                 SetRelated&& setRelated)
{
    const float rounded = std::round(value);
    for (const auto& relationship : parameterList->relationships)
    {
        if (!isConditionMet(relationship->conditionSet)) continue;
        if (conditionSetContainsParameter(relationship->conditionSet, parameter))
            for (const auto& p : relationship->parameters)
                reapply(p, rawValueOf(p));

        const auto& related = relationship->parameters;
        const auto at = std::find(related.begin(), related.end(), parameter);
        if (at == related.end()) continue;
        const std::size_t k = static_cast<std::size_t>(at - related.begin());
        for (std::size_t i = 0; i < related.size(); ++i)
        {
            const auto& e = related[i];
            if (e == parameter) continue;
            auto set = [&](float v) { setRelated(e, v); };
            switch (relationship->type)
            {
            case ParameterRelationship::Ordered:
                if ((i < k && rawValueOf(e) > value) || (i > k && value > rawValueOf(e))) set(value);
                break;
            case ParameterRelationship::Linked:
                set(value);
                break;
            case ParameterRelationship::Exclusive:
                if (rounded != 0.0f) set(0.0f);
                break;
            default:
                break;
            }
        }
    }
}
} // namespace Korvel::DSP
