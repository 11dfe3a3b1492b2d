#pragma once

#include "dsp/blocks/CosOscillatorData.h"
#include "dsp/blocks/Phasor.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <memory>

namespace Korvel::DSP
{
// cos(2 pi phase) of its phasor, per channel: the carrier of the shifter and the ring modulator.
class CosOscillator : public ProcessBlockTemplate<CosOscillatorData>
{
public:
    // 2 pi as the float the carriers use.
    static constexpr float kTwoPi = 6.2831855f;

    CosOscillator();

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread.
    void processBlock(CosOscillatorData& data, unsigned long n, Range<unsigned long> channels) override;

    Phasor& getPhasor() { return *phasor; }

private:
    std::shared_ptr<Phasor> phasor;
};
} // namespace Korvel::DSP
