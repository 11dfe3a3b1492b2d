#pragma once

#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterListUser.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/modulation/HandOver.h"
#include "dsp/modulation/ModulationManagerData.h"
#include "dsp/modulation/ModulationNode.h"
#include "dsp/modulation/Modulator.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Korvel::DSP
{
class ParameterList;
class Parameter;

// Owns every modulator and modulation node. Once per block it runs the modulators in an order that
// lets a modulator whose output changes another modulator's settings run first, and after each one
// the nodes attached to it. Structural changes (destinations, sources, the editor opening) come from
// other threads and reach the audio thread as swapped-in structures, so processing never allocates.
class ModulationManager : public ProcessBlockTemplate<ModulationManagerData>,
                          public ParameterListUser,
                          private ModulationNode::Listener
{
public:
    // Message thread. The destinations are the list's modulatable parameters as they are now.
    explicit ModulationManager(std::shared_ptr<ParameterList> list);

    WorkBufCount requiredWorkBufCount() const override { return {1, nodes.size() + 1}; }
    // Audio thread, by the core at the start of each sub-block (the manager takes no walk of its own):
    // starts the block for the modulators (each takes it at its first run).
    void startBlock(unsigned long n)
    {
        ++block;
        blockLength = n;
    }
    // Audio thread, by the core at the end of each sub-block: the display starts and ends the modulators
    // and nodes were asked for since the last block, in the order they were added; nothing is looked at
    // in a block after none was asked.
    void endBlock()
    {
        if (displaysToReport.load(std::memory_order_relaxed)) reportDisplays();
    }
    // Audio thread: whether processBlock has a modulator to run or a new order to take. Most blocks of a
    // setting without modulation have neither, and the core makes no call.
    bool hasWork() const { return !activeOrder.empty() || pendingOrder.isPending(); }
    // Audio thread: whether endBlock has display starts or ends to report.
    bool hasDisplaysToReport() const { return displaysToReport.load(std::memory_order_relaxed); }
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}
    // Message thread: an editor shows every modulator; without one only those with active nodes run.
    void onUIAppeared() override;
    void onUIDisappeared() override;
    // Audio thread, once per block after the core's preProcess: every modulator of the order, each
    // followed by its nodes. The range is not used.
    void processBlock(ModulationManagerData& data, unsigned long n, Range<unsigned long> channels) override;

    // Parameter path (node choices): re-route a node, then re-sort.
    void sourceParameterChangedForNode(unsigned long index, ModulationNode* node) override;
    void destinationParameterChangedForNode(unsigned long index, ModulationNode* node) override;

    // Message thread, construction. A node added without `sortNow` leaves the processing order as it was
    // until the next sortModulators: a product that adds many sorts once after the last (every sort works
    // the order out anew over every node and destination).
    void addModulator(std::shared_ptr<Modulator> modulator);
    void addModulationNode(std::shared_ptr<ModulationNode> node, std::shared_ptr<Modulator> modulator,
                           bool sortNow = true);
    // Message thread, construction: the display of a block outside the manager, reported at the end of each
    // block with the modulators' and nodes' (after those added before it), so that the list hears every
    // start and end in one order and from the audio thread, and a block that reports nothing else takes no
    // block call for it.
    void addDisplay(DeferredVisualizable* display);
    // Message thread, while the tree does not process (a synth's set-up): every modulator, and every
    // one added later, keeps this many voices.
    void setVoicesCount(unsigned long count);
    unsigned long getVoicesCount() const { return voiceCount; }
    // Parameter path. std::out_of_range beyond the modulator list.
    void setModulatorForNode(unsigned long index, ModulationNode* node);
    // Any non-audio thread: computes the processing order and hands it over when it changed.
    void sortModulators();

    // Parameter path, after the parameter took its value: offers the change to the modulators in
    // order, then to the first node that uses the parameter as destination, source, polarity, stereo
    // or multiplier. Returns whether someone took it; the core's own reaction is the caller's.
    bool routeParameterChange(Nullable<unsigned long> id, float value);
    // Real-time road (host automation on the audio thread): the same, except that a node's new source or
    // destination, whose routing allocates and re-sorts, is only marked for applyPendingRoutes; the
    // routing and order in force run until then. Neither allocates nor waits.
    bool routeParameterChangeInRealTime(Nullable<unsigned long> id, float value);
    // Message thread: routes every node the real-time road marked to the source and destination its
    // parameters hold now, and hands the new order over.
    void applyPendingRoutes();
    bool hasPendingRoutes() const { return routesPending.load(); }

    // Entry 0 of the modulators and of the destinations is none.
    const std::vector<Modulator*>& getModulators() const { return modulators; }
    const std::vector<Parameter*>& getDestinations() const { return destinations; }
    const std::vector<ModulationNode*>& getNodes() const { return nodes; }
    // Non-audio threads: the order last handed to the audio thread.
    std::vector<Modulator*> getProcessingOrder() const;

private:
    bool route(Nullable<unsigned long> changed, float value, bool realTime);
    // The choice a node's source or destination parameter holds now; -1 for none.
    long currentChoice(const Nullable<unsigned long>& parameter) const;
    void runModulator(Modulator& modulator, ModulationManagerData& data, unsigned long n);
    [[gnu::noinline]] void reportDisplays();
    void runNodes(Modulator& modulator, unsigned long n, const BlockBus& output);

    std::vector<ModulationNode*> nodes;
    std::vector<Modulator*> modulators{nullptr};
    // Modulators and nodes in the order they were added, and the flag their display calls raise.
    std::vector<DeferredVisualizable*> displays;
    std::atomic<bool> displaysToReport{true};
    std::uint64_t block = 0; // audio thread: counts the blocks
    unsigned long blockLength = 0;
    std::vector<Parameter*> destinations{nullptr};
    std::vector<Modulator*> activeOrder;
    HandOver<std::vector<Modulator*>> pendingOrder;
    std::vector<Modulator*> publishedOrder;
    unsigned long voiceCount = 1;
    unsigned long nextModulatorIndex = 1;
    mutable std::mutex sortMutex;
    std::atomic<bool> routesPending{false};
};
} // namespace Korvel::DSP
