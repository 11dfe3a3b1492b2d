#pragma once

#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterListUser.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/modulation/DeferredVisualizable.h"
#include "dsp/modulation/Modulation.h"
#include "dsp/modulation/ModulationNodeData.h"
#include "dsp/modulation/ModulationNodeParameters.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
class ContinuousParameterValue;
class Parameter;

// One route from a modulator to a destination parameter: reads its amount and curve every block and
// lets its Modulation add the shaped signal to the destination's modulation buffers, which every block
// that reads the destination later in the same block sees. Shows its depth per channel.
class ModulationNode : public ProcessBlockTemplate<ModulationNodeData>,
                       public ParameterListUser,
                       public DeferredVisualizable
{
public:
    // What the node tells the manager about its source and destination choices.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sourceParameterChangedForNode(unsigned long index, ModulationNode* node) = 0;
        virtual void destinationParameterChangedForNode(unsigned long index, ModulationNode* node) = 0;
    };

    explicit ModulationNode(ModulationNodeParameters parameters);

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    // Message thread, while the tree does not process: one display value per channel.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}
    // Audio thread. Writes only while the destination hands out its modulation buffers: in the blocks
    // around a change of destination or order it may still hand out its own ramp, which stays as set.
    void processBlock(ModulationNodeData& data, unsigned long n, Range<unsigned long> channels) override;
    // Audio thread: the same for the modulator's signal of the block (a value, one buffer or one per channel).
    // Inline: the manager runs every route of a modulator in a row, and the common road is one call from there.
    void run(const ValueContainer& signal, unsigned long n, Range<unsigned long> channels)
    {
        // The settings and their target come in one piece, so a block never applies one destination's
        // range to another's values.
        const Modulation::DestinationData& d = modulation->takeDestination();
        if (d.value == nullptr || !d.value->isModulationActive()) return;

        // What an editor shows of the route is worked out only while one shows it.
        const bool shown = value.state.load(std::memory_order_relaxed) == VisualizableValue::kShown;
        // The common route: fetched, run and published in one call.
        if (onePassValues && modulation->takesOnePass(signal))
        {
            // Commonest of all: one signal buffer for every channel, or one on each.
            const bool taken =
                signal.channelBuffers != nullptr
                    ? modulation->runApart(signal, *amountValue, curveValue, voiceIndex, parameterBufferOffset, n,
                                           shown)
                    : signal.buffer != nullptr &&
                          modulation->runAlike(signal.buffer + signal.offset, *amountValue, curveValue, voiceIndex,
                                               parameterBufferOffset, n, shown);
            if (!taken) modulation->runOnePass(signal, *amountValue, curveValue, voiceIndex, parameterBufferOffset, n);
        }
        else
            runGenerally(signal, n, d);
        if (shown) showDepth(channels);
    }

    // Parameter path: returns whether the destination changed. The manager re-sorts after a change.
    bool setDestination(Parameter* parameter);
    // Message thread, once the parameter list is handed down: finds the amount and curve parameters.
    void resolveParameters();

    Parameter* getDestination() const { return destinationParameter.load(); }
    unsigned long getSourceIndex() const { return sourceIndex.load(); }
    void setSourceIndex(unsigned long index) { sourceIndex.exchange(index); }
    const ModulationNodeParameters& getParameters() const { return parameters; }
    // {amount, curve}: the node's own settings that other modulators may target.
    const std::vector<Nullable<unsigned long>>& getModulableParameters() const { return modulableParameters; }
    Modulation& getModulation() { return *modulation; }

    void setNodeListener(Listener* l) { nodeListener = l; }
    Listener* getNodeListener() const { return nodeListener; }

    // Set on the real-time road when the source or destination parameter moved: the manager re-routes the
    // node on the message thread (ModulationManager::applyPendingRoutes).
    std::atomic<bool> sourcePending{false};
    std::atomic<bool> destinationPending{false};

private:
    // The route's road through its records, for what the one call does not take; off the common road's way.
    [[gnu::noinline]] void runGenerally(const ValueContainer& signal, unsigned long n,
                                        const Modulation::DestinationData& d);
    // Publishes the route's depth of the block per channel where it changed.
    void showDepth(Range<unsigned long> channels)
    {
        float* last = value.lastValues.data();
        float* shownValues = value.values.data();
        bool changed = false;
        const auto show = [&](unsigned long c)
        {
            const float v = modulation->getDisplayValue(c);
            if (!(v == last[c]))
            {
                changed = true;
                last[c] = v;
                shownValues[c] = v;
            }
        };
        const unsigned long shown = value.lastValues.size();
        if (!channels.reversed)
            for (unsigned long c = channels.first; c <= channels.last && c < shown; ++c)
                show(c);
        else
            for (unsigned long c : channels)
            {
                if (c >= shown) break;
                show(c);
            }
        // Raised once the values are in place.
        if (changed) value.changed.store(true, std::memory_order_release);
    }

    Listener* nodeListener = nullptr;
    std::vector<Nullable<unsigned long>> modulableParameters;
    std::shared_ptr<Modulation> modulation;
    std::atomic<unsigned long> sourceIndex{0};
    std::atomic<Parameter*> destinationParameter{nullptr};
    ModulationNodeParameters parameters;
    Parameter* amountParameter = nullptr;
    Parameter* curveParameter = nullptr;
    // Their values when ramped, which say whether their channels are alike while modulated.
    ContinuousParameterValue* amountValue = nullptr;
    ContinuousParameterValue* curveValue = nullptr;
    // Both are values a route reads as they are: the route may take the one-pass road.
    bool onePassValues = false;
};
} // namespace Korvel::DSP
