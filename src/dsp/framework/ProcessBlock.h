#pragma once

#include "dsp/framework/BlockParameterBase.h"
#include "dsp/framework/BufferPoolUser.h"
#include "dsp/framework/ContextSource.h"
#include "dsp/framework/MusicalContext.h"
#include "dsp/framework/ProcessBlockData.h"
#include "dsp/framework/Range.h"
#include "dsp/framework/TransportState.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
// A node of the processing tree. See README.md beside this file for the lifecycle.
class ProcessBlock : public BufferPoolUser<float>
{
public:
    ProcessBlock() = default;
    ~ProcessBlock() override;

    // Message thread, while the tree does not process: stores the format and initialises the children.
    virtual void init(unsigned long channels, float rate);
    // Audio thread, before and after each sub-block. Each reaches only the blocks that take it (see
    // takesPreProcess), straight from the nearest such block above them.
    // Most blocks reach none: the loop is kept out of line so that the test costs no register saves, and the
    // test is inline, so that a block calling its base's hook (the core, the manager, an effect) makes no call
    // for it.
    virtual void preProcess(unsigned long n)
    {
        if (!hooks[kPre].reached.empty()) callPreProcess(n);
    }
    virtual void postProcess(unsigned long n)
    {
        if (!hooks[kPost].reached.empty()) callPostProcess(n);
    }
    virtual bool shouldOnlyProcessOncePerBlock() const = 0;
    // Forget this block's own audio history (not the children's: clear() walks the tree).
    virtual void clearBlock() {}
    virtual void clearBlock(unsigned long channel) {}
    // Message thread: an editor appeared or went away.
    virtual void onUIAppeared() {}
    virtual void onUIDisappeared() {}

    // Message thread, while the tree does not process: hands the child this block's format, context,
    // editor flag and pool at once.
    void addProcessBlock(std::shared_ptr<ProcessBlock> child);
    // Message thread, while the tree does not process: detaches a child and its pool registrations.
    // Returns whether it was a child.
    bool removeProcessBlock(const ProcessBlock* child);
    // `source`, when given, is asked for the host's copy before a block reads either in a host call.
    void initContext(MusicalContext* context, TransportState* transport, ContextSource* source = nullptr);
    // Message thread. Children hear their hook before their parent, whether or not the flag changed.
    void setHasUI(bool shown);
    // Audio thread. Stops at the first block whose offset is unchanged. A block that runs only some of
    // its children may keep the offset to itself and hand it on to each child it runs.
    virtual void setBlockBufferOffset(unsigned long offset);
    // Deepest blocks first.
    void clear();
    void clear(unsigned long channel);

    // Audio thread. n per-sample increments of a follower that covers its distance in `timeMs`
    // milliseconds, limited to [0, 1].
    void getIncrementFor(BlockParameterBase& timeMs, float* out, unsigned long channel, unsigned long n) const;

    // The channels a caller runs when it gives no range: channel 0 alone for a single-buffer bus,
    // otherwise every channel of this block.
    Range<unsigned long> getDefaultChannelRange(ProcessBlockData& data) const;

    float getSampleRate() const { return sampleRate; }
    unsigned long getNumChannels() const { return numChannels; }
    unsigned long getBlockBufferOffset() const { return blockBufferOffset; }
    bool getHasUI() const { return hasUI.load(); }
    // As last fetched (no fetch).
    MusicalContext* getMusicalContext() const { return musicalContext; }
    TransportState* getTransportState() const { return transportState; }
    const std::vector<std::shared_ptr<ProcessBlock>>& getChildren() const { return children; }
    // Whether this block or one below it takes preProcess or postProcess.
    bool branchTakesBlockCalls() const { return branchTakesPreProcess() || branchTakesPostProcess(); }
    bool branchTakesPreProcess() const { return hooks[kPre].inBranch; }
    bool branchTakesPostProcess() const { return hooks[kPost].inBranch; }
    // Whether this block itself said it takes them.
    bool takesOwnPreProcess() const { return hooks[kPre].own; }
    bool takesOwnPostProcess() const { return hooks[kPost].own; }

protected:
    // In the constructor of every block that overrides preProcess (postProcess, both): the tree has some
    // 300 blocks and a handful of them do anything there, so each sub-block's walk calls only those,
    // each from the nearest block above it that takes the same call; the blocks between are not entered.
    void takesPreProcess();
    void takesPostProcess();
    void takesBlockCalls()
    {
        takesPreProcess();
        takesPostProcess();
    }
    // Audio thread: no block below this one takes preProcess or postProcess from it.
    bool blockCallsReachNone() const { return hooks[kPre].reached.empty() && hooks[kPost].reached.empty(); }

    // Audio thread: the tempo and transport of this host call, fetched at the first read of the call.
    const MusicalContext* currentMusicalContext() const
    {
        if (contextSource != nullptr) contextSource->refreshIfStale();
        return musicalContext;
    }
    const TransportState* currentTransportState() const
    {
        if (contextSource != nullptr) contextSource->refreshIfStale();
        return transportState;
    }

    // As last fetched: the audio thread reads them through the two above, or a call's own tempo may not
    // have been fetched yet.
    MusicalContext* musicalContext = nullptr;
    TransportState* transportState = nullptr;
    ContextSource* contextSource = nullptr;
    float sampleRate = 0.0f;
    unsigned long numChannels = 0;
    unsigned long blockBufferOffset = 0;
    std::atomic<bool> hasUI{false};
    std::vector<std::shared_ptr<ProcessBlock>> children;

private:
    enum Hook
    {
        kPre = 0,
        kPost = 1
    };
    struct HookCalls
    {
        bool own = false;
        bool inBranch = false; // never reset: a removed block leaves its branch looked at
        // The nearest blocks below that take the call, in the order of a walk through the children.
        std::vector<ProcessBlock*> reached;
    };
    void takes(Hook hook);
    [[gnu::noinline]] void callPreProcess(unsigned long n);
    [[gnu::noinline]] void callPostProcess(unsigned long n);
    void collectReached(Hook hook);
    // This block's list and those above it that hold its entries (up to the first that takes the call).
    void refreshReachedUpwards(Hook hook);

    ProcessBlock* parent = nullptr;
    HookCalls hooks[2];
};
} // namespace Korvel::DSP
