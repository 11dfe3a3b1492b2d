#include "dsp/blocks/TanH.h"

#include "dsp/vector/Vec.h"

#include <cmath>

namespace Korvel::DSP
{
void TanH::processBlock(TanHData& data, unsigned long n, Range<unsigned long> channels)
{
    const bool constant = data.drive.isConstant();
    const float kConstant = 10.0f * data.drive.value + 0.5f;
    const float normaliser = std::tanh(kConstant);

    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        if (constant)
        {
            Vec::tanhDrive(x, kConstant, normaliser, x, n);
            continue;
        }
        // k = 10 drive + 0.5 per sample, normalised by tanh(k).
        Vec::tanhDrive(x, data.drive.channelData(c), x, n);
    }
}
} // namespace Korvel::DSP
