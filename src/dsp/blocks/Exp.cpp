/*
 * Shapes each channel in place by building the positive and negative halves of the curve in
 * separate buffers, then adding them and dividing by a normaliser. Clipping x at 0 makes the
 * unused half e^0 - 1 = 0, so the sum needs no branch on the sign. A constant drive needs only two
 * scalars; a moving one fills a k and a normaliser buffer first.
 */
#include "dsp/blocks/Exp.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <cmath>
#include <limits>

namespace Korvel::DSP
{
void Exp::processBlock(ExpData& data, unsigned long n, Range<unsigned long> channels)
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    constexpr float kLowest = std::numeric_limits<float>::lowest();
    WorkBuf<float> k(this), normaliser(this), positive(this), negative(this);
    const bool constant = data.drive.isConstant();
    // A drive of 0 or less, or NaN, counts as 0. The 0.5 keeps the normaliser away from 0: drive 0
    // gives k = 0.5 and 1 - e^-0.5, about 0.393.
    const float kConstant = 14.0f * (data.drive.value > 0.0f ? data.drive.value : 0.0f) + 0.5f;
    const float normaliserConstant = 1.0f - std::exp(-kConstant);
    bool curveReady = false;

    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        // One drive buffer for all channels is worked out once, at the first channel with audio;
        // per-channel buffers need it again each time.
        if (!constant && (!curveReady || data.drive.channelBuffers != nullptr))
        {
            // The drive is clamped into our own buffer: the caller's buffer is not ours to change.
            Vec::clip(data.drive.channelData(c), 0.0f, kLargest, k.data(), n);
            Vec::scaleOffset(k.data(), 14.0f, 0.5f, k.data(), n);
            Vec::scale(k.data(), -1.0f, normaliser.data(), n);
            Vec::exp(normaliser.data(), normaliser.data(), n);
            Vec::scaleOffset(normaliser.data(), -1.0f, 1.0f, normaliser.data(), n);
            curveReady = true;
        }

        // 1 - e^(-k x+)
        Vec::clip(x, 0.0f, kLargest, positive.data(), n);
        if (constant)
            Vec::scale(positive.data(), -kConstant, positive.data(), n);
        else
        {
            Vec::multiply(positive.data(), k.data(), positive.data(), n);
            Vec::scale(positive.data(), -1.0f, positive.data(), n);
        }
        Vec::exp(positive.data(), positive.data(), n);
        Vec::scaleOffset(positive.data(), -1.0f, 1.0f, positive.data(), n);

        // e^(k x-) - 1
        Vec::clip(x, kLowest, 0.0f, negative.data(), n);
        if (constant)
            Vec::scale(negative.data(), kConstant, negative.data(), n);
        else
            Vec::multiply(negative.data(), k.data(), negative.data(), n);
        Vec::exp(negative.data(), negative.data(), n);
        Vec::offset(negative.data(), -1.0f, negative.data(), n);

        // x is overwritten only now, after both halves have read it.
        Vec::add(positive.data(), negative.data(), x, n);
        if (constant)
            Vec::divideByScalar(x, normaliserConstant, x, n);
        else
            Vec::divide(x, normaliser.data(), x, n);
    }
}
} // namespace Korvel::DSP
