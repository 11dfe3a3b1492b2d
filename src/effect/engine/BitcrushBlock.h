/*
 * An effect of the feedback chain that feeds two parameters to one wrapped bitcrusher.
 */
#pragma once

#include "dsp/blocks/Bitcrush.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// Sample-rate and bit-depth reduction.
class BitcrushBlock : public EffectBlock
{
public:
    BitcrushBlock();

    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

private:
    // Registered as a child block in the constructor, so clears reach it through the tree.
    std::shared_ptr<Korvel::DSP::Bitcrush> bitcrush;
    EffectParameter bitDepth;
    EffectParameter downsample;
};
