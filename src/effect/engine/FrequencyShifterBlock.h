/*
 * Hands the bus to a frequency shifter that works on it in place, with the shift read as a buffer;
 * a disabled block leaves the bus untouched.
 */
#pragma once

#include "dsp/blocks/FrequencyShifter.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// Moves every partial by ShifterFrequency hertz.
class FrequencyShifterBlock : public EffectBlock
{
public:
    FrequencyShifterBlock();

    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

private:
    std::shared_ptr<Korvel::DSP::FrequencyShifter> shifter;
    EffectParameter frequency;
};
