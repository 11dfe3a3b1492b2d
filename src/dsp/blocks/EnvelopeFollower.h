#pragma once

#include "dsp/blocks/EnvelopeFollowerData.h"
#include "dsp/blocks/Gain.h"
#include "dsp/blocks/PeakAnalyser.h"
#include "dsp/blocks/SigmoidCurve.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/WorkBuf.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Korvel::DSP
{
// A control signal in [0, 1] that follows the input's peak over the channels: optional input gain,
// one-pole smoothing with separate attack and release, optional scale, clip and sigmoid curve.
// The envelope survives clearing; a settled envelope on silent input costs only the silence test.
class EnvelopeFollower : public ProcessBlockTemplate<EnvelopeFollowerData>
{
public:
    EnvelopeFollower();
    ~EnvelopeFollower() override;

    WorkBufCount requiredWorkBufCount() const override { return {3, 1}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread. Ranges start at channel 0 and ascend.
    void processBlock(EnvelopeFollowerData& data, unsigned long n, Range<unsigned long> channels) override;

    // Audio thread or tests.
    float getEnvelope() const { return envelope; }

    // An envelope whose magnitude is not above this becomes exactly 0.
    static constexpr float kZeroThreshold = 0.00005f;

private:
    // A held time's step per sample, as getIncrementFor works it out, kept while the time and the rate stay.
    struct HeldIncrement
    {
        std::uint32_t timeBits = 0;
        float sampleRate = 0.0f;
        float increment = 0.0f;
        bool known = false;
    };
    // Audio thread: the steps per sample of `timeMs` over n samples, at stride 1 where it moves (in `buffer`,
    // borrowed here) and one value where it holds.
    const float* incrementsFor(BlockParameterBase& timeMs, HeldIncrement& held,
                               std::optional<WorkBuf<float>>& buffer, unsigned long n);

    std::shared_ptr<Gain> gain;
    std::shared_ptr<SigmoidCurve> sigmoidCurve;
    std::shared_ptr<PeakAnalyser> peakAnalyser;
    float envelope = 0.0f;
    HeldIncrement heldAttack, heldRelease;
};
} // namespace Korvel::DSP
