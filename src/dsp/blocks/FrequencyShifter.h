#pragma once

#include "dsp/blocks/CosOscillator.h"
#include "dsp/blocks/Phasor.h"
#include "dsp/blocks/FrequencyShifterData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <array>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
// Single-sideband shifter: two all-pass chains split each channel into signals 90 degrees apart, each
// is multiplied by one of two carriers a quarter period apart, and the products are subtracted, so
// every partial moves by the same number of hertz.
class FrequencyShifter : public ProcessBlockTemplate<FrequencyShifterData>
{
public:
    static constexpr int kSections = 4;

    // The four filter histories of one channel, each {x[-2], x[-1], y[-2], y[-1]}, laid out as the cascade's
    // lanes take them: entry j of section s of the in-phase (p = 0) or quadrature (p = 1) path at
    // (4 s + j) 2 + p. Sections 0 and 1 of the in-phase path are sections 0 and 1 of kCoefficients, those of
    // the quadrature path 2 and 3.
    struct ChannelState
    {
        std::array<float, 16> history{};
    };

    // {b0, b1, b2, a1, a2} per section. Set 0 is not quite an all-pass (b1 and a1 differ in the last
    // digit); its gain departs from 1 by about 1e-5.
    static constexpr float kCoefficients[kSections][5] = {
        {-0.260502f, 0.02568f, 1.0f, 0.02569f, -0.260502f},
        {0.870686f, -1.8685f, 1.0f, -1.8685f, 0.870686f},
        {0.94657f, -1.94632f, 1.0f, -1.94632f, 0.94657f},
        {0.06338f, -0.83774f, 1.0f, -0.83774f, 0.06338f},
    };

    FrequencyShifter();

    WorkBufCount requiredWorkBufCount() const override { return {1, 2}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Message thread, while the tree does not process: a new channel count or maximum block size starts
    // from zeroed histories.
    void init(unsigned long channels, float rate) override;
    // Audio thread (or between blocks). A channel beyond the initialised count throws std::out_of_range.
    void clearBlock() override;
    void clearBlock(unsigned long channel) override;
    // Audio thread. n must not exceed the tree's maximum block size (kPoolBufferSize before init).
    void processBlock(FrequencyShifterData& data, unsigned long n, Range<unsigned long> channels) override;

private:
    // The in-phase sections on x[i] and the quadrature sections on q[i], in place, for `count` (1 or 2)
    // channels with their states.
    static void runSections(ChannelState* const* states, float* const* x, float* const* q, unsigned long count,
                            unsigned long n);

    // The carriers' phases: one ramp per channel makes both.
    std::shared_ptr<Phasor> carrierPhase;
    std::vector<ChannelState> channelStates;
    unsigned long preparedLength = 0; // the maximum block size the states were made for
};
} // namespace Korvel::DSP
