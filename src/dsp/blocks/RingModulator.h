/*
 * Declares a block that owns a cosine oscillator as its child and takes the carrier frequency from
 * the data of each call.
 */
#pragma once

#include "dsp/blocks/CosOscillator.h"
#include "dsp/blocks/RingModulatorData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <memory>

namespace Korvel::DSP
{
// Multiplies each channel by a cosine carrier.
class RingModulator : public ProcessBlockTemplate<RingModulatorData>
{
public:
    RingModulator();

    // The one work array holds the carrier's wave until it is multiplied in.
    WorkBufCount requiredWorkBufCount() const override { return {0, 1}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread.
    void processBlock(RingModulatorData& data, unsigned long n, Range<unsigned long> channels) override;

private:
    std::shared_ptr<CosOscillator> carrier;
};
} // namespace Korvel::DSP
