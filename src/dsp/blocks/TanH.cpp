#include "dsp/blocks/TanH.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <cmath>

namespace Korvel::DSP
{
void TanH::processBlock(TanHData& data, unsigned long n, Range<unsigned long> channels)
{
    WorkBuf<float> k(this);
    const bool constant = data.drive.isConstant();
    const float kConstant = 10.0f * data.drive.value + 0.5f;
    const float normaliser = std::tanh(kConstant);

    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        if (constant)
        {
            Vec::scale(x, kConstant, x, n);
            Vec::tanh(x, x, n);
            Vec::divideByScalar(x, normaliser, x, n);
            continue;
        }
        // One buffer holds k, then tanh(k), so it is rebuilt for every channel.
        Vec::scaleOffset(data.drive.channelData(c), 10.0f, 0.5f, k.data(), n);
        Vec::multiply(x, k.data(), x, n);
        Vec::tanh(x, x, n);
        Vec::tanh(k.data(), k.data(), n);
        Vec::divide(x, k.data(), x, n);
    }
}
} // namespace Korvel::DSP
