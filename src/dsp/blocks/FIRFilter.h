#pragma once

#include "dsp/blocks/AccelerateWindowState.h"
#include "dsp/blocks/FIRFilterData.h"
#include "dsp/framework/Buffer.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
// A windowed moving average: output k weighs the `length` input samples before k, so the current
// sample enters from the next output on. Clearing leaves the histories alone.
class FIRFilter : public ProcessBlockTemplate<FIRFilterData>
{
public:
    enum WindowType : int
    {
        Rectangular = 0,
        Hann = 1
    };
    static constexpr unsigned long kMaxLength = 4096;

    explicit FIRFilter(int windowType = Rectangular);

    WorkBufCount requiredWorkBufCount() const override { return {0, 0}; }
    // Message thread, while the tree does not process: one fresh zeroed history per channel.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return false; }
    // Audio thread. A length below 2 leaves the audio untouched; above kMaxLength it is cut to it.
    void processBlock(FIRFilterData& data, unsigned long n, Range<unsigned long> channels) override;

private:
    std::vector<std::unique_ptr<AccelerateWindowState>> states;
    Buffer<float> window;
    int windowType = Rectangular;
    unsigned long windowLength = 0;
    bool windowDirty = true;
};
} // namespace Korvel::DSP
