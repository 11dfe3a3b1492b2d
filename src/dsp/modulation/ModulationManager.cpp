/*
 * Keeps the routing between modulators, their nodes and destination parameters, and runs it on the
 * audio thread. Changes on other threads attach nodes to modulators and end in sortModulators,
 * which derives a processing order from who writes into whose settings and hands it over through
 * pendingOrder. The block call takes that order, then lets each modulator fill a borrowed buffer,
 * passes it to the modulator's nodes and gives it back. Changes arriving in real time only mark a
 * node and wait for applyPendingRoutes. Indexes are shared between the lists and the choice
 * parameters, so entry 0 stays null and stands for none.
 */
#include "dsp/modulation/ModulationManager.h"

#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/SourceParameter.h"
#include "dsp/modulation/ParameterBinding.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cstring>

namespace Korvel::DSP
{
namespace
{
bool sharesAnId(const std::vector<Nullable<unsigned long>>& a, const std::vector<Nullable<unsigned long>>& b)
{
    for (const auto& x : a)
        if (std::find(b.begin(), b.end(), x) != b.end()) return true;
    return false;
}

// Accepts null because runModulator borrows either a single buffer or an array, never both, and
// then releases both pointers.
void release(SharedObject* object)
{
    if (object != nullptr && object->listener != nullptr) object->listener->onReleased(object->index);
}
} // namespace

// The destinations are copied once, after the null entry already in the list, so choice 1 is the
// first modulatable parameter and parameters added to the list later are not reachable as
// destinations.
ModulationManager::ModulationManager(std::shared_ptr<ParameterList> list)
{
    initParameterList(std::move(list));
    const auto& targets = parameterList->modulatableParameters;
    destinations.insert(destinations.end(), targets.begin(), targets.end());
}

// Registers the modulator but does not sort, so it joins the processing order only at the next
// sortModulators. The manager's own lists hold raw pointers; the shared pointer goes to
// addProcessBlock.
void ModulationManager::addModulator(std::shared_ptr<Modulator> modulator)
{
    Modulator* m = modulator.get();
    modulators.push_back(m);
    displays.push_back(m);
    m->setReportFlag(&displaysToReport);
    addProcessBlock(modulator);
    addParameterListUser(m);
    m->resolveParameters();
    if (m->id.has_value()) m->listener = parameterList.get();

    parameterList->sourceNames.push_back(m->getName());
    for (auto* chooser : parameterList->sourceParameters)
        chooser->addValue(m->getName());

    // The index must equal the modulator's position in the list, since nodes find their modulator
    // by it. The first one added gets 1 and sits at modulators[1], behind the null entry.
    m->sourceIndex.exchange(nextModulatorIndex++);
    m->setVoicesCount(voiceCount);
}

void ModulationManager::addDisplay(DeferredVisualizable* display)
{
    displays.push_back(display);
    display->setReportFlag(&displaysToReport);
    if (display->id.has_value()) display->listener = parameterList.get();
    displaysToReport.store(true); // a show asked for before it was added
}

void ModulationManager::setVoicesCount(unsigned long count)
{
    voiceCount = count;
    for (Modulator* m : modulators)
        if (m != nullptr) m->setVoicesCount(count);
}

// With a null modulator the node is registered, but neither attached nor sorted; a later source
// change does both.
void ModulationManager::addModulationNode(std::shared_ptr<ModulationNode> node,
                                          std::shared_ptr<Modulator> modulator, bool sortNow)
{
    ModulationNode* n = node.get();
    nodes.push_back(n);
    displays.push_back(n);
    n->setReportFlag(&displaysToReport);
    addProcessBlock(node);
    addParameterListUser(n);
    n->resolveParameters();
    n->setNodeListener(this);
    if (n->id.has_value()) n->listener = parameterList.get();

    if (modulator == nullptr) return;
    // The old modulator is looked up through the node's present source index, so this has to come
    // before setSourceIndex. Index 0 gives null and there is nothing to detach.
    if (Modulator* previous = modulators.at(n->getSourceIndex())) previous->removeNode(n);
    modulator->addNode(n);
    n->setSourceIndex(modulator->getSourceIndex());
    if (sortNow) sortModulators();
}

void ModulationManager::setModulatorForNode(unsigned long index, ModulationNode* node)
{
    // Looked up before anything changes: an index beyond the list throws here and leaves the node
    // attached as it was. Index 0 gives null, so the node is only detached and then skipped by the
    // sort and by runNodes.
    Modulator* next = modulators.at(index);
    if (Modulator* previous = modulators.at(node->getSourceIndex())) previous->removeNode(node);
    if (next != nullptr) next->addNode(node);
    node->setSourceIndex(index);
    sortModulators();
}

void ModulationManager::sourceParameterChangedForNode(unsigned long index, ModulationNode* node)
{
    setModulatorForNode(index, node);
}

void ModulationManager::destinationParameterChangedForNode(unsigned long index, ModulationNode* node)
{
    // An index beyond the list throws before the node is touched, and index 0 gives a null
    // destination. The sort runs only when setDestination returns true.
    Parameter* destination = destinations.at(index);
    if (node->setDestination(destination)) sortModulators();
}

void ModulationManager::sortModulators()
{
    // Sorts can come from several threads. The lock is held through the hand-over, so
    // publishedOrder and the order handed over last stay the same.
    std::lock_guard<std::mutex> guard(sortMutex);
    const std::size_t count = modulators.size();

    // What the active nodes of each modulator write into.
    std::vector<std::vector<Nullable<unsigned long>>> written(count);
    std::vector<Parameter*> targeted;
    for (std::size_t m = 1; m < count; ++m)
        for (ModulationNode* node : modulators[m]->getNodes())
        {
            Parameter* destination = node->getDestination();
            // A node without a source or a destination writes nothing, so it neither keeps a
            // destination modulated nor makes its modulator run.
            if (node->getSourceIndex() == 0 || destination == nullptr) continue;
            written[m].push_back(destination->index);
            targeted.push_back(destination);
        }

    // Modulation ends only where no node writes any more: a destination that stays targeted never
    // falls back to its own ramp between the two calls.
    for (Parameter* destination : targeted)
        destination->parameterValue->startModulation(true);
    // Every destination that no active node targets is told to end, not just those that lost a
    // node, so no record of the earlier routing is needed.
    for (Parameter* destination : destinations)
        if (destination != nullptr &&
            std::find(targeted.begin(), targeted.end(), destination) == targeted.end())
            destination->parameterValue->endModulation();

    // Which modulators' own settings (or their nodes' amounts and curves) each modulator writes into.
    std::vector<std::vector<std::size_t>> targets(count);
    std::vector<unsigned long> modulated(count, 0);
    for (std::size_t o = 1; o < count; ++o)
    {
        const auto own = modulators[o]->getModulableParameters();
        if (own.empty()) continue;
        for (std::size_t m = 1; m < count; ++m)
            if (!written[m].empty() && sharesAnId(own, written[m]))
            {
                targets[m].push_back(o);
                // Counts the modulators that write into o, not their routes: two nodes of one
                // modulator add 1. runModulator only asks whether the count is zero.
                ++modulated[o];
            }
    }

    // A modulator runs before every modulator it writes into: its depth is one more than the largest
    // of theirs. A route into its own settings counts as depth 1 and a cycle stops after as many
    // passes as there are modulators.
    std::vector<unsigned long> depths(count, 0);
    // Example with modulators 1, 2 and 3, where 1 writes into 2 and 2 into 3: the first pass gives
    // depths 1, 1, 0, the second 2, 1, 0, and the third changes nothing and stops.
    for (std::size_t pass = 1; pass < count; ++pass)
    {
        bool changed = false;
        for (std::size_t m = 1; m < count; ++m)
        {
            unsigned long d = 0;
            for (std::size_t o : targets[m])
                d = std::max(d, o == m ? 1UL : depths[o] + 1);
            if (d != depths[m])
            {
                depths[m] = d;
                changed = true;
            }
        }
        if (!changed) break;
    }

    std::vector<Modulator*> order;
    const bool shown = hasUI.load();
    for (std::size_t m = 1; m < count; ++m)
    {
        // The comparison below is given only the modulators, so the depth has to be stored on them
        // before the sort.
        modulators[m]->depth.exchange(depths[m]);
        modulators[m]->modulatedCount.exchange(modulated[m]);
        // Without an editor, a modulator none of whose nodes writes anywhere is left out and costs
        // nothing per block.
        if (!written[m].empty() || shown) order.push_back(modulators[m]);
    }
    std::sort(order.begin(), order.end(), Modulator::compareModulators);

    if (order == publishedOrder) return;
    // A copy is kept because publish exchanges the contents of `order`; it serves the comparison
    // above and getProcessingOrder.
    publishedOrder = order;
    pendingOrder.publish(order);
    // `order` now holds the replaced order and is freed here, off the audio thread.
}

// Returns a copy of the order published last, which the audio thread may not have taken yet.
std::vector<Modulator*> ModulationManager::getProcessingOrder() const
{
    std::lock_guard<std::mutex> guard(sortMutex);
    return publishedOrder;
}

bool ModulationManager::routeParameterChange(Nullable<unsigned long> changed, float value)
{
    return route(changed, value, false);
}

bool ModulationManager::routeParameterChangeInRealTime(Nullable<unsigned long> changed, float value)
{
    return route(changed, value, true);
}

bool ModulationManager::route(Nullable<unsigned long> changed, float value, bool realTime)
{
    for (Modulator* m : modulators)
        if (m != nullptr && m->parameterChanged(changed, value)) return true;
    // A change without an id is offered to the modulators only, never matched against the nodes'
    // parameters.
    if (!changed.has_value()) return false;

    const std::int32_t k = ParameterBinding::choiceIndex(value);
    // A negative choice becomes an index beyond the lists: std::out_of_range, like any stray index.
    const auto index = static_cast<unsigned long>(static_cast<long>(k));
    // The search ends at the first node that uses the parameter. Polarity, stereo and multiplier
    // are plain atomic stores, so they take effect at once on both roads; only source and
    // destination differ.
    for (ModulationNode* node : nodes)
    {
        const ModulationNodeParameters& p = node->getParameters();
        Modulation& modulation = node->getModulation();
        // The new index is not stored. applyPendingRoutes reads the parameter again, so several
        // changes before it runs end in one routing to the latest choice.
        if (realTime && (changed == p.destination || changed == p.source))
        {
            // The node is marked before the manager, so applyPendingRoutes finds it.
            (changed == p.destination ? node->destinationPending : node->sourcePending).store(true);
            routesPending.store(true);
        }
        else if (changed == p.destination)
        {
            // The listener is this manager, set in addModulationNode. A choice outside the list
            // throws from there.
            if (auto* l = node->getNodeListener()) l->destinationParameterChangedForNode(index, node);
        }
        else if (changed == p.source)
        {
            if (auto* l = node->getNodeListener()) l->sourceParameterChangedForNode(index, node);
        }
        else if (changed == p.polarity)
            modulation.polarity.exchange(k);
        else if (changed == p.stereo)
            modulation.stereo.exchange(k != 0);
        else if (changed == p.multiplier)
            modulation.multiplier.exchange(k != 0 ? 0.01f : 1.0f);
        else
            continue;
        return true;
    }
    return false;
}

long ModulationManager::currentChoice(const Nullable<unsigned long>& parameter) const
{
    if (!parameter.has_value()) return -1;
    Parameter* p = getParameterAt(*parameter);
    if (p == nullptr) return -1;
    return ParameterBinding::choiceIndex(p->getRawValue());
}

void ModulationManager::applyPendingRoutes()
{
    // The flag is lowered before the walk, so a change marked meanwhile raises it again and is
    // picked up by the next call.
    if (!routesPending.exchange(false)) return;
    for (ModulationNode* node : nodes)
    {
        const ModulationNodeParameters& p = node->getParameters();
        // The mark is cleared before the parameter is read: a change after the read marks the node
        // again and is not lost.
        if (node->sourcePending.exchange(false))
        {
            const long k = currentChoice(p.source);
            // A choice outside the list, or the -1 for no parameter, leaves the present source in
            // force, whereas the direct road throws.
            if (k >= 0 && static_cast<std::size_t>(k) < modulators.size())
                setModulatorForNode(static_cast<unsigned long>(k), node);
        }
        if (node->destinationPending.exchange(false))
        {
            const long k = currentChoice(p.destination);
            if (k >= 0 && static_cast<std::size_t>(k) < destinations.size())
                destinationParameterChangedForNode(static_cast<unsigned long>(k), node);
        }
    }
}

void ModulationManager::onUIAppeared()
{
    // The sort reads hasUI, so that must already be set for every modulator to enter the order.
    sortModulators();
    for (Modulator* m : modulators)
        if (m != nullptr && m->id.has_value()) m->showDisplay();
    for (ModulationNode* node : nodes)
        if (node->id.has_value()) node->showDisplay();
}

void ModulationManager::onUIDisappeared()
{
    sortModulators();
    for (Modulator* m : modulators)
        if (m != nullptr) m->endDisplay();
    for (ModulationNode* node : nodes)
        node->endDisplay();
}

void ModulationManager::reportDisplays()
{
    // Lowered before the walk: a call arriving meanwhile raises it again for the next block.
    if (!displaysToReport.exchange(false, std::memory_order_acq_rel)) return;
    // The flag does not say which display asked, so all are walked in the order they were added.
    for (DeferredVisualizable* d : displays)
        d->reportDisplayChanges();
}

void ModulationManager::processBlock(ModulationManagerData& data, unsigned long n, Range<unsigned long>)
{
    // Taken before the length check, so even an empty block picks up a new order, and only once
    // per call, so the order cannot change between two modulators.
    pendingOrder.take(activeOrder);
    if (n == 0) return;
    for (Modulator* m : activeOrder)
        runModulator(*m, data, n);
}

// Borrows a buffer, fills it by processing or from the cache, updates the shown values, runs the
// nodes and returns the buffer. The nodes read the borrowed memory directly, so they must finish
// before the release.
void ModulationManager::runModulator(Modulator& o, ModulationManagerData& data, unsigned long n)
{
    checkBufPool();
    ModulatorData d;
    d.input = data.bus;

    // Another modulator writing into this one's settings may make its channels differ.
    const bool perChannel = !o.shouldProcessMono() || o.modulatedCount.load() != 0;
    unsigned long c = 1;
    if (perChannel)
    {
        o.outputArray = pool->takeArray();
        d.output.channelBuffers = o.outputArray->channels;
        c = std::min(o.getNumChannels(), o.outputArray->count);
    }
    else
    {
        o.outputBuffer = pool->takeSingle();
        d.output.buffer = o.outputBuffer->data;
    }

    // The first run since startBlock advanced the counter: what was produced in an earlier block
    // must not count towards reuse.
    if (o.block != block)
    {
        o.block = block;
        o.producedSamples = 0;
    }
    // A second run in the same block (another voice) reuses the output, when one was kept.
    const bool reuse =
        o.producedSamples >= blockLength && !o.shouldProcessPerVoice() && o.outputCache.count >= c;
    // With a block of 256, a first run of 256 samples leaves producedSamples at 256, so the next
    // run copies the cache. outputHoldsOneValue is left alone here, as it still describes the
    // cached output.
    if (reuse)
    {
        for (unsigned long i = 0; i < c; ++i)
            Vec::copy(o.outputCache.channels[i], d.output.channelData(i), n);
    }
    else
    {
        const Range<unsigned long> range = perChannel ? Range<unsigned long>{0, o.getNumChannels() - 1, false}
                                                      : Range<unsigned long>{0, 0, false};
        // Lowered before each real run, so that a constant block does not mark the next one as
        // constant too.
        o.outputHoldsOneValue = false;
        o.processBlock(d, n, range);
        for (unsigned long i = 0; i < c && i < o.outputCache.count; ++i)
            Vec::copy(d.output.channelData(i), o.outputCache.channels[i], n);
    }

    // What an editor shows of the modulator is worked out only while one shows it.
    VisualizableValue& shown = o.value;
    if (shown.state.load(std::memory_order_relaxed) == VisualizableValue::kShown)
    {
        // Must precede the loop, which indexes the last values up to c.
        if (shown.channelCount.load(std::memory_order_relaxed) != c) shown.setChannelCount(c);
        for (unsigned long i = 0; i < c; ++i)
        {
            const float x = d.output.channelData(i)[0];
            // Written as a negated equality so that a NaN also counts as a change.
            if (!(x == shown.lastValues[i]))
            {
                shown.changed.store(true, std::memory_order_release);
                shown.lastValues[i] = x;
                shown.values[i] = x;
            }
        }
    }

    // Channels that came out alike reach the nodes as one buffer, so their routes work them out once.
    BlockBus toNodes = d.output;
    if (c > 1 && ContinuousParameterValue::settledValuesAreConstants)
    {
        bool alike = true;
        const float* first = d.output.channelData(0);
        // Compares bits, not values: 0.0 and -0.0 count as different, and equal NaN patterns as
        // alike.
        for (unsigned long i = 1; i < c && alike; ++i)
            alike = std::memcmp(first, d.output.channelData(i), n * sizeof(float)) == 0;
        if (alike)
        {
            // Only the copy is narrowed to one buffer; takesOnePass then sees no channel buffers
            // and need not check each channel.
            toNodes.buffer = d.output.channelBuffers[0];
            toNodes.channelBuffers = nullptr;
        }
    }
    runNodes(o, n, toNodes);

    release(o.outputBuffer);
    release(o.outputArray);
    o.outputBuffer = nullptr;
    o.outputArray = nullptr;
    o.producedSamples += n;
}

void ModulationManager::runNodes(Modulator& o, unsigned long n, const BlockBus& output)
{
    // One value for the whole block reaches the nodes as that value, so their routes take their one-value
    // paths. The same for every node: the routes write into their destinations, not into the modulator's output.
    ValueContainer signal;
    // The first sample stands for the whole block, and the routes get no buffer to read.
    if (o.outputHoldsOneValue)
        signal.value = output.channelData(0)[0];
    else
    {
        signal.buffer = output.buffer;
        signal.channelBuffers = output.channelBuffers;
    }
    for (ModulationNode* node : o.takeAudioNodes())
    {
        // Checked again here because a node can lose its source or destination before a new order
        // is taken.
        if (node->getSourceIndex() == 0 || node->getDestination() == nullptr) continue;
        node->run(signal, n, {0, node->getNumChannels() - 1, false});
    }
}
} // namespace Korvel::DSP
