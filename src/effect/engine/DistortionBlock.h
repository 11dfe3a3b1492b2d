#pragma once

#include "dsp/blocks/Exp.h"
#include "dsp/blocks/Pow.h"
#include "dsp/blocks/TanH.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Saturation by one of three shapers, driven by DistortionAmount. The core sets the shaper from
// DistortionType.
class DistortionBlock : public EffectBlock
{
public:
    static constexpr std::int32_t kTanH = 0;
    static constexpr std::int32_t kExp = 1;
    static constexpr std::int32_t kPow = 2;

    DistortionBlock();

    Korvel::DSP::WorkBufCount requiredWorkBufCount() const override { return {0, 1}; }
    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

    // Parameter thread; any other value leaves the signal alone.
    std::atomic<std::int32_t> distortionType{kTanH};

private:
    // Whether every channel's amount comes from one buffer.
    static bool sharedLevel(const Korvel::DSP::BlockParameterBase& level, Korvel::Range<unsigned long> channels);
    // Whether a channel's amount reads as the one before it (its shaper would share that one's normalisers).
    static bool levelsAlike(const Korvel::DSP::BlockParameterBase& level, Korvel::Range<unsigned long> channels,
                            unsigned long n);

    std::shared_ptr<Korvel::DSP::Pow> pow;
    std::shared_ptr<Korvel::DSP::TanH> tanh;
    std::shared_ptr<Korvel::DSP::Exp> exp;
    EffectParameter amount;
};
