#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/ParameterListUser.h"
#include "dsp/framework/ProcessBlock.h"
#include "effect/engine/ValuesGeneration.h"

#include <atomic>
#include <cstdint>

// One effect of the feedback chain: switched on and off from the parameter thread, reads its settings from
// the product's parameters and runs its wrapped blocks in place on the chain's bus.
//
// Switching a running effect off only disables it; its history is dropped later, on the audio thread,
// by the chain (applyPendingClear) before the effect can run again. So the parameter thread never clears
// state the audio thread may be processing, and an effect switched on again starts from silence.
class EffectBlock : public Korvel::DSP::ProcessBlock, public Korvel::DSP::ParameterListUser
{
public:
    Korvel::DSP::WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // A clear of the effect reaches its wrapped blocks through the tree; after it, they hold what a clear
    // leaves until the effect plays again.
    void clearBlock() override { playedSinceClear = false; }
    void clearBlock(unsigned long) override {}

    // Message thread, while nothing processes: state sized anew counts as held, to be cleared when switched off.
    void init(unsigned long channels, float rate) override
    {
        Korvel::DSP::ProcessBlock::init(channels, rate);
        playedSinceClear = true;
    }

    // Audio thread: processes the bus in place over the range; leaves it untouched while disabled.
    virtual void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) {}
    // Audio thread: process as the chain runs it, remembering that the effect may hold something again.
    void play(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels)
    {
        playedSinceClear = true;
        process(bus, n, channels);
    }

    // Parameter thread (any thread). Turning a running effect off asks for a clear.
    void setEnabled(bool on)
    {
        const bool wasOn = enabled.exchange(on);
        if (wasOn == on) return;
        if (!on)
        {
            clearPending.store(true);
            if (clearNotice != nullptr) clearNotice->store(true);
        }
        // After the flags: an owner that reads the count and then the flags sees them as they are now.
        if (changeCount != nullptr) changeCount->fetch_add(1, std::memory_order_release);
    }
    // Message thread, while nothing processes: a flag raised after every clear this effect asks for, so
    // that an owner of many effects looks at them only when one asked.
    void setClearNotice(std::atomic<bool>* notice) { clearNotice = notice; }
    // Message thread, while nothing processes: a count moved on after every change of whether this effect
    // runs or waits for a clear, so that an owner of many effects need compare only it to know none moved.
    void setChangeCount(std::atomic<std::uint32_t>* count) { changeCount = count; }
    bool isEnabled() const { return enabled.load(std::memory_order_relaxed); }
    // Message thread (or any but the audio thread): backs the long stores the effect writes with memory,
    // once it is on, so its first blocks never wait for the system's pages.
    virtual void commitMemory() {}
    bool isClearPending() const { return clearPending.load(std::memory_order_relaxed); }

    // Audio thread. The chain sets every chunk's offset: an effect none of whose blocks reads it (in an effect
    // only a phasor following the host's song position does) keeps it to itself instead of walking them all.
    void setBlockBufferOffset(unsigned long offset) override
    {
        if (offsetReachesBlocks)
            Korvel::DSP::ProcessBlock::setBlockBufferOffset(offset);
        else
            blockBufferOffset = offset;
    }
    bool handsOffsetToBlocks() const { return offsetReachesBlocks; }

    // Message thread, while nothing processes: where the chain keeps the values generation of the block its
    // chunks come from. While it and the voice hold, the effect's parameters read as in the chunk before, only
    // at the new chunk's offset (see EffectParameter). Without one every read asks the parameter.
    void setValuesGeneration(const ValuesGeneration* source) { generation = source; }
    const ValuesGeneration* getValuesGeneration() const { return generation; }

    // Audio thread: carries out a clear asked for by switching the effect off. Returns whether it did.
    // An effect that has not played since its last clear (switched on and off outside the order, or
    // toggled again before it ran) holds what that clear left: walking its blocks again would change nothing.
    bool applyPendingClear()
    {
        if (!clearPending.load(std::memory_order_relaxed) || !clearPending.exchange(false)) return false;
        if (playedSinceClear) clear();
        // Read on this thread only: no order to keep.
        if (changeCount != nullptr) changeCount->fetch_add(1, std::memory_order_relaxed);
        return true;
    }

protected:
    // In the constructor of an effect whose blocks read no block buffer offset.
    void keepOffsetToItself() { offsetReachesBlocks = false; }

    std::atomic<bool> enabled{false};

private:
    std::atomic<bool> clearPending{false};
    std::atomic<bool>* clearNotice = nullptr;
    std::atomic<std::uint32_t>* changeCount = nullptr;
    bool offsetReachesBlocks = true;
    // Audio thread only (and init). From construction and every init on as if it had played: the first clear
    // always runs.
    bool playedSinceClear = true;
    const ValuesGeneration* generation = nullptr;
};
