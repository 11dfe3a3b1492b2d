#pragma once

#include "dsp/blocks/RandomOscillatorData.h"
#include "dsp/blocks/SampleAndHold.h"
#include "dsp/blocks/WhiteNoise.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <memory>

namespace Korvel::DSP
{
// A new random level in [-1, 1) each time the phase in the bus wraps.
class RandomOscillator : public ProcessBlockTemplate<RandomOscillatorData>
{
public:
    RandomOscillator();

    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread.
    void processBlock(RandomOscillatorData& data, unsigned long n, Range<unsigned long> channels) override;

    SampleAndHold& getSampleAndHold() { return *sampleAndHold; }

private:
    std::shared_ptr<WhiteNoise> noise;
    std::shared_ptr<SampleAndHold> sampleAndHold;
};
} // namespace Korvel::DSP
