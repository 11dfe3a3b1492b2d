#pragma once

#include "dsp/blocks/Delay.h"
#include "dsp/blocks/DelayData.h"
#include "dsp/blocks/DryWet.h"
#include "dsp/blocks/DryWetData.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/EffectParameter.h"

#include <memory>

// A second feedback delay inside the loop, mixed in by FeedbackDelayDryWet. The core sets its sync mode
// on the wrapped delay from FeedbackDelaySyncMode.
class DelayBlock : public EffectBlock
{
public:
    DelayBlock();

    Korvel::DSP::WorkBufCount requiredWorkBufCount() const override { return {0, 1}; }
    void commitMemory() override;
    // Audio thread.
    void process(Korvel::DSP::BlockBus bus, unsigned long n, Korvel::Range<unsigned long> channels) override;

    const std::shared_ptr<Korvel::DSP::Delay>& getDelay() const { return delay; }

private:
    std::shared_ptr<Korvel::DSP::Delay> delay;
    std::shared_ptr<Korvel::DSP::DryWet> dryWet;
    EffectParameter freeTime;
    EffectParameter syncTime;
    EffectParameter feedback;
    EffectParameter mix;
    // The records handed to the delay and the mix, kept from chunk to chunk: each call sets their buses and
    // values; the rest stays as built.
    Korvel::DSP::DelayData echo;
    Korvel::DSP::DryWetData blend;
};
