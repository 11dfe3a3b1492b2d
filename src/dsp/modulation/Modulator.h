#pragma once

#include "dsp/framework/BufferArray.h"
#include "dsp/framework/BufferPool.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterListUser.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/modulation/DeferredVisualizable.h"
#include "dsp/modulation/HandOver.h"
#include "dsp/modulation/ModulatorData.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Korvel::DSP
{
class ModulationManager;
class ModulationNode;

// A modulation source: once per block it writes a control signal in 0 .. 1 into the buffers the
// manager lends it, and the nodes attached to it apply that signal to their destinations.
class Modulator : public ProcessBlockTemplate<ModulatorData>,
                  public ParameterListUser,
                  public DeferredVisualizable
{
public:
    explicit Modulator(std::string name);

    WorkBufCount requiredWorkBufCount() const override { return {1, 1}; }
    // Message thread, while the tree does not process.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}

    // Parameter path: true when this modulator took the change for one of its own settings.
    virtual bool parameterChanged(Nullable<unsigned long> id, float value) { return false; }
    // Whether one shared output buffer is enough while no other modulator targets this one.
    virtual bool shouldProcessMono() const { return true; }
    virtual bool shouldProcessPerVoice() const { return false; }
    // Construction (or a synth's set-up), message thread.
    virtual void setVoicesCount(unsigned long count);
    // Audio thread, from a synth's note-on and note-off.
    virtual void noteOn(unsigned long voice) {}
    virtual void noteOff(unsigned long voice) {}
    // Message thread, once the parameter list is handed down (and at every init): finds the
    // modulator's parameters by index, so processing never looks them up.
    virtual void resolveParameters() {}

    // Non-audio threads, serialised by the caller (construction, the parameter path).
    void addNode(ModulationNode* node);
    void removeNode(ModulationNode* node);
    // Construction only.
    void addModulableParameters(const Nullable<unsigned long>& parameterId);

    // Larger depth first, then smaller source index.
    static bool compareModulators(const Modulator* a, const Modulator* b);

    // Non-audio threads: copies taken under the node lock.
    std::vector<ModulationNode*> getNodes() const;
    std::vector<Nullable<unsigned long>> getModulableParameters() const;

    const std::string& getName() const { return name; }
    unsigned long getSourceIndex() const { return sourceIndex.load(); }
    unsigned long getDepth() const { return depth.load(); }
    unsigned long getModulatedCount() const { return modulatedCount.load(); }
    unsigned long getVoicesCount() const { return voiceCount; }

protected:
    // Audio thread: set by a kind whose output of this block is one value in every sample and channel
    // (a settled macro); the manager clears it before each run and hands the nodes that value.
    bool outputHoldsOneValue = false;

    // The channels a kind runs its signal block over: the given range for per-channel output,
    // channel 0 alone for one shared buffer.
    static Range<unsigned long> outputRange(const ModulatorData& data, Range<unsigned long> channels);

    // The audio input as a follower reads it: the given bus, or silence borrowed into `silence` when a
    // channel has no buffer (a host without an input bus).
    BlockBus audioInput(const BlockBus& input, std::optional<WorkArrayBuf<float>>& silence, unsigned long n);

    std::vector<Nullable<unsigned long>> modulableParameters; // guarded by nodeMutex once built

private:
    friend class ModulationManager;
    void resizeOutputCache();
    // Audio thread: takes a node set handed over since the last block.
    const std::vector<ModulationNode*>& takeAudioNodes();

    std::string name;
    unsigned long voiceCount = 1;
    std::atomic<unsigned long> sourceIndex{0};
    std::atomic<unsigned long> depth{0};
    std::atomic<unsigned long> modulatedCount{0};

    // The audio thread's node set, in address order like `nodes`, and its hand-over.
    std::vector<ModulationNode*> audioNodes;
    HandOver<std::vector<ModulationNode*>> pendingNodes;
    std::set<ModulationNode*> nodes;
    mutable std::mutex nodeMutex;

    // The manager's bookkeeping of the current block (audio thread), started at the modulator's first
    // run in a block: a modulator that does not run costs nothing.
    std::uint64_t block = 0;
    unsigned long producedSamples = 0;
    SharedBuffer<float>* outputBuffer = nullptr;
    SharedBufferArray<float>* outputArray = nullptr;
    BufferArray<float> outputCache{kPoolBufferSize}; // filled only with more than one voice
};
} // namespace Korvel::DSP
