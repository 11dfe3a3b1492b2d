#pragma once

#include "dsp/blocks/GranularPitchShifter.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// Transposes by PitchShifterPitch semitones with grains of PitchShifterGrainSize milliseconds.
class PitchShifterBlock : public EffectBlock
{
public:
    PitchShifterBlock();

    void commitMemory() override;

    // Audio thread. The chain hands it at most 64 samples per call, as the shifter's stores need.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

    const std::shared_ptr<Korvel::DSP::GranularPitchShifter>& getPitchShifter() const { return pitchShifter; }

private:
    std::shared_ptr<Korvel::DSP::GranularPitchShifter> pitchShifter;
    EffectParameter grainSize;
    EffectParameter pitch;
};
