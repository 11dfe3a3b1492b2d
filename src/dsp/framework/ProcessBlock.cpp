/*
 * Keeps a tree of processing blocks and hands sample rate, context, UI state and buffer offset
 * down to the children. For the pre and post hooks, each block caches a flat list of the nearest
 * blocks below that take the hook, so a call need not search the tree. Declaring a hook, adding a
 * child or removing one rebuilds these lists from the point of change upwards.
 */
#include "dsp/framework/ProcessBlock.h"

#include "dsp/vector/Vec.h"

#include <algorithm>
#include <limits>

namespace Korvel::DSP
{
ProcessBlock::~ProcessBlock()
{
    children.clear();
}

void ProcessBlock::init(unsigned long channels, float rate)
{
    sampleRate = rate;
    numChannels = channels;
    for (auto& child : children)
        child->init(numChannels, sampleRate);
}

// Calls neither this block's own hook nor those beneath a reached block, which are in that block's
// own list.
void ProcessBlock::callPreProcess(unsigned long n)
{
    for (ProcessBlock* b : hooks[kPre].reached)
        b->preProcess(n);
}

void ProcessBlock::callPostProcess(unsigned long n)
{
    for (ProcessBlock* b : hooks[kPost].reached)
        b->postProcess(n);
}

void ProcessBlock::takesPreProcess()
{
    takes(kPre);
}

void ProcessBlock::takesPostProcess()
{
    takes(kPost);
}

void ProcessBlock::takes(Hook hook)
{
    if (hooks[hook].own) return;
    hooks[hook].own = true;
    for (ProcessBlock* b = this; b != nullptr; b = b->parent)
        b->hooks[hook].inBranch = true;
    // Those above now reach this block instead of what it reaches.
    if (parent != nullptr) parent->refreshReachedUpwards(hook);
}

// If child A takes the hook and child B does not but reaches C and D, the list becomes A, C, D, in
// child order. The children's lists must be up to date first, which is why rebuilding goes
// upwards.
void ProcessBlock::collectReached(Hook hook)
{
    auto& reached = hooks[hook].reached;
    reached.clear();
    for (const auto& child : children)
    {
        const HookCalls& below = child->hooks[hook];
        if (below.own)
            reached.push_back(child.get());
        else if (below.inBranch)
            reached.insert(reached.end(), below.reached.begin(), below.reached.end());
    }
}

void ProcessBlock::refreshReachedUpwards(Hook hook)
{
    for (ProcessBlock* b = this; b != nullptr; b = b->parent)
    {
        b->collectReached(hook);
        // Blocks above list this one itself, not what it reaches, so their lists stay as they are.
        if (b->hooks[hook].own) break;
    }
}

void ProcessBlock::addProcessBlock(std::shared_ptr<ProcessBlock> child)
{
    child->init(numChannels, sampleRate);
    child->initContext(musicalContext, transportState, contextSource);
    child->setHasUI(hasUI.load());
    initSubBufferPoolUser(child.get());
    child->parent = this;
    // The move below empties `child`, but its hooks are still to be looked at.
    ProcessBlock* added = child.get();
    children.push_back(std::move(child));
    for (Hook hook : {kPre, kPost})
    {
        if (!added->hooks[hook].inBranch) continue;
        for (ProcessBlock* b = this; b != nullptr; b = b->parent)
            b->hooks[hook].inBranch = true;
        refreshReachedUpwards(hook);
    }
}

bool ProcessBlock::removeProcessBlock(const ProcessBlock* child)
{
    auto it = std::find_if(children.begin(), children.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children.end())
        return false;
    // Unlinked before the erase, which may destroy the child; if it is shared elsewhere, it lives
    // on without a parent.
    removeSubBufferPoolUser(it->get());
    (*it)->parent = nullptr;
    children.erase(it);
    // Rebuilt after the erase, so that no list keeps a pointer into the removed branch. `inBranch`
    // stays set, which at worst means an empty list is copied.
    for (Hook hook : {kPre, kPost})
        if (hooks[hook].inBranch) refreshReachedUpwards(hook);
    return true;
}

void ProcessBlock::initContext(MusicalContext* context, TransportState* transport, ContextSource* source)
{
    musicalContext = context;
    transportState = transport;
    contextSource = source;
    for (auto& child : children)
        child->initContext(context, transport, source);
}

void ProcessBlock::setHasUI(bool shown)
{
    hasUI.store(shown);
    for (auto& child : children)
        child->setHasUI(shown);
    if (shown)
        onUIAppeared();
    else
        onUIDisappeared();
}

void ProcessBlock::setBlockBufferOffset(unsigned long offset)
{
    if (offset == blockBufferOffset)
        return;
    blockBufferOffset = offset;
    for (auto& child : children)
        child->setBlockBufferOffset(offset);
}

void ProcessBlock::clear()
{
    for (auto& child : children)
        child->clear();
    clearBlock();
}

void ProcessBlock::clear(unsigned long channel)
{
    for (auto& child : children)
        child->clear(channel);
    clearBlock(channel);
}

// Turns a time in milliseconds into the step per sample that covers 0 to 1 in that time: 10 ms at
// 48000 Hz gives 1000 / 480000, about 0.00208, or 480 steps.
void ProcessBlock::getIncrementFor(BlockParameterBase& timeMs, float* out, unsigned long channel,
                                   unsigned long n) const
{
    const float* source = timeMs.channelData(channel);
    if (source == nullptr)
    {
        const float t = timeMs.value;
        // Zero jumps in one sample. Other times count as at least 0.01 ms, which keeps the divisor
        // above zero for negative ones too, and the step is capped at 1.
        const float increment = t == 0.0f ? 1.0f : std::min(1.0f, 1000.0f / (std::max(t, 0.01f) * sampleRate));
        Vec::fill(out, increment, n);
        return;
    }
    // The same sum for a time that varies by sample, worked in place in `out` after this first
    // step.
    Vec::clip(source, 0.01f, std::numeric_limits<float>::max(), out, n);
    Vec::scale(out, sampleRate, out, n);
    Vec::scalarDivideBy(1000.0f, out, out, n);
    Vec::clip(out, 0.0f, 1.0f, out, n);
}

Range<unsigned long> ProcessBlock::getDefaultChannelRange(ProcessBlockData& data) const
{
    // Only a main output bus without channel buffers narrows the range to 0, 0. Having no such bus
    // still gives the full range, 0 to 1 for two channels.
    BlockBus* bus = data.getMainOutputBus();
    if (bus != nullptr && bus->channelBuffers == nullptr)
        return {0, 0, false};
    return {0, numChannels - 1, false};
}
} // namespace Korvel::DSP
