#pragma once

#include "dsp/blocks/AccelerateWindowState.h"
#include "dsp/blocks/FIRFilter.h"
#include "dsp/blocks/Gain.h"
#include "dsp/blocks/LimiterData.h"
#include "dsp/blocks/PeakAnalyser.h"
#include "dsp/blocks/SimpleDelay.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/vector/Vec.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>

namespace Korvel::DSP
{
// Linked peak limiter in decibels: instant attack, a release glide, an optional look-ahead (the
// maximum of the coming gain reductions, averaged, with the audio delayed to match) and a final hard
// clip at the threshold. Clearing resets neither the gain nor the look-ahead history.
class Limiter : public ProcessBlockTemplate<LimiterData>
{
public:
    // The look-ahead history and the delay hold 4096-sample blocks with up to this much look-ahead.
    static constexpr unsigned long kMaxLookahead = 512;

    Limiter();
    ~Limiter() override;

    WorkBufCount requiredWorkBufCount() const override { return {3, 0}; }
    // Message thread, while the tree does not process. The FIR smooths the mono gain curve.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread. The channels follow from the bus: all when it has per-channel buffers, else its
    // one buffer; `channels` is not used.
    void processBlock(LimiterData& data, unsigned long n, Range<unsigned long> channels) override;

    // Audio thread or tests: the release smoother's last output in dB; 0 once a released gain's factor
    // is back at exactly 1.
    float getGainState() const { return gainState; }

    // Audio thread. Whether the limiter leaves alone each sample of this block whose magnitude is at most
    // `bound` (nothing to recover from, no look-ahead, a constant threshold): a block of such samples passes
    // as it came, and in a block that holds louder ones, so do those before the first loud one. An owner
    // that found every sample quiet itself calls passedUnchanged instead of processBlock.
    bool leavesQuietSamples(const LimiterData& data, float& bound)
    {
        // Most blocks: nothing left to recover from, the threshold of the blocks before, its levels known.
        const float t = data.threshold.value;
        if (gainState == 0.0f && data.lookahead == 0 && data.threshold.isConstant() && levelsKnown &&
            std::bit_cast<std::uint32_t>(t) == levelsThreshold && t != std::numeric_limits<float>::lowest())
        {
            bound = levels.quiet;
            return true;
        }
        return leavesQuietSamplesOtherwise(data, bound);
    }
    // Audio thread: a block of samples that leavesQuietSamples' bound held, passed by.
    void passedUnchanged()
    {
        gainState = 0.0f;
        glideRun.held = false;
    }

    // Audio thread. A stereo release through quiet samples, with the mix's plain sum in the same pass: from the
    // block's first sample, what the limiter glides back in closed form goes out as limited wet + dry into `out`
    // (with `keepWet` the limited wet also stays in the bus, as processBlock leaves it); the limiter then takes the
    // rest of the block as processBlock would. Returns the samples added from the first (0: none, the limiter
    // untouched). The wet bus lies apart from dry and out.
    unsigned long releaseAdding(LimiterData& data, const float* dry0, float* out0, const float* dry1, float* out1,
                                unsigned long n, bool keepWet);

private:
    // Whether the block would pass unchanged (no reduction, nothing to recover, nothing over the ceiling).
    bool isIdle(LimiterData& data, unsigned long n, Range<unsigned long> channels);
    // The ceiling's level and, about 0.009 dB below it, isIdle's bound, for a constant threshold.
    struct Levels
    {
        float ceiling = 0.0f;
        float quiet = 0.0f;
    };
    const Levels& levelsFor(float threshold);
    // leavesQuietSamples in full.
    bool leavesQuietSamplesOtherwise(const LimiterData& data, float& bound);
    // Whether the release has brought the gain back to a factor of exactly 1.
    bool gainIsUnity() const;
    // The block in one pass where the vector layer's limiter covers it; false where it does not.
    bool limitInOnePass(LimiterData& data, unsigned long n, Range<unsigned long> channels);
    // The one pass's step for a constant threshold and release, made again only for other ones (or a new rate).
    [[gnu::always_inline]] const Vec::LimiterStep& constantStep(const LimiterData& data)
    {
        if (!constantStepKnown || std::bit_cast<std::uint32_t>(data.threshold.value) != constantThreshold ||
            std::bit_cast<std::uint32_t>(data.release.value) != constantRelease)
            makeConstantStep(data);
        return constantStepMade;
    }
    [[gnu::noinline]] void makeConstantStep(const LimiterData& data);
    // The release's step per sample for a constant release (ms), as getIncrementFor gives it.
    float releaseStep(float releaseMs);
    // The passes: a threshold or release that moves, or a look-ahead.
    void limitInPasses(LimiterData& data, unsigned long n);
    void applyCeiling(LimiterData& data, unsigned long n);

    std::shared_ptr<PeakAnalyser> peakAnalyser;
    std::shared_ptr<Gain> gain;
    std::shared_ptr<SimpleDelay> delay;
    std::shared_ptr<FIRFilter> firFilter;
    float gainState = 0.0f;
    // levelsFor's levels, for the threshold whose bits they were worked out for.
    Levels levels;
    std::uint32_t levelsThreshold = 0;
    bool levelsKnown = false;
    // releaseStep's step, for the release whose bits it was worked out for at the current rate.
    float releaseIncrement = 1.0f;
    Vec::LimiterGlide glide;
    // Where the one pass's last glide ended, for the next block to go on from.
    Vec::LimiterRun glideRun;
    std::uint32_t stepRelease = 0;
    bool stepKnown = false;
    // constantStep's step, for the threshold and release whose bits it was made for.
    Vec::LimiterStep constantStepMade;
    std::uint32_t constantThreshold = 0;
    std::uint32_t constantRelease = 0;
    bool constantStepKnown = false;
    std::unique_ptr<AccelerateWindowState> windowState;
};
} // namespace Korvel::DSP
