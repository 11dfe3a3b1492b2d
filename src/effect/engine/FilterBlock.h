#pragma once

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/framework/Nullable.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// One biquad of a fixed type. Each of frequency, resonance and gain comes from its parameter when its
// index is set, else stays at 1000 Hz, -3 dB and 0 dB.
class FilterBlock : public EffectBlock
{
public:
    FilterBlock(Korvel::DSP::BiquadFilterType type, Korvel::Nullable<unsigned long> frequencyId,
                Korvel::Nullable<unsigned long> resonanceId, Korvel::Nullable<unsigned long> gainId);

    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

    // The filter displays read it on the message thread; they never process audio through it.
    const std::shared_ptr<Korvel::DSP::BiquadFilter>& getFilter() const { return filter; }

private:
    std::shared_ptr<Korvel::DSP::BiquadFilter> filter;
    EffectParameter frequency;
    EffectParameter resonance;
    EffectParameter gain;
    // Settled at constant settings (a filter left alone), a chunk runs the filter's one stereo pass as it was
    // last packed.
    Korvel::DSP::BiquadFilter::SettledStereo settled;
};
