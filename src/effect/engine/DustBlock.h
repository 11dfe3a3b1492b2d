#pragma once

#include "dsp/blocks/Dust.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// Crackle: random impulses that scale the signal by one plus the impulse.
class DustBlock : public EffectBlock
{
public:
    DustBlock();

    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

private:
    std::shared_ptr<Korvel::DSP::Dust> dust;
    EffectParameter density;
    EffectParameter gain;
};
