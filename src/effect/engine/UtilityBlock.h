/*
 * Declares a block holding a pan and a gain processor, each paired with the parameter that drives
 * it.
 */
#pragma once

#include "dsp/blocks/Gain.h"
#include "dsp/blocks/Pan.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// Balance, then level, of the loop.
class UtilityBlock : public EffectBlock
{
public:
    UtilityBlock();

    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

private:
    std::shared_ptr<Korvel::DSP::Pan> pan;
    std::shared_ptr<Korvel::DSP::Gain> gain;
    EffectParameter panPosition;
    EffectParameter level;
};
