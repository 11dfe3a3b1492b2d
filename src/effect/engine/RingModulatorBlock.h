/*
 * Declares a block that owns a ring modulator and a dry/wet mixer and runs them in that order on
 * work buffers.
 */
#pragma once

#include "dsp/blocks/DryWet.h"
#include "dsp/blocks/RingModulator.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// Ring modulation by a cosine of RingModulatorFrequency, mixed in by RingModulatorAmount.
class RingModulatorBlock : public EffectBlock
{
public:
    RingModulatorBlock();

    // The 2 covers the dry and wet buffers that process takes; the two places must change
    // together.
    Korvel::DSP::WorkBufCount requiredWorkBufCount() const override { return {0, 2}; }
    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

private:
    std::shared_ptr<Korvel::DSP::RingModulator> ringModulator;
    std::shared_ptr<Korvel::DSP::DryWet> dryWet;
    EffectParameter frequency;
    EffectParameter amount;
};
