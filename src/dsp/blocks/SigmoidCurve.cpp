/*
 * Bends each channel in place by a curve amount that is either one value or a buffer.
 */
#include "dsp/blocks/SigmoidCurve.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
void SigmoidCurve::processBlock(SigmoidCurveData& data, unsigned long n, Range<unsigned long> channels)
{
    if (!data.curve.isSet) return;
    for (unsigned long ch : channels)
    {
        float* x = data.bus.channelData(ch);
        // At c = 0 the formula gives back x, so skipping changes nothing; c = 0.5 takes 0.5 to
        // 0.75.
        if (x == nullptr || BlockValues::isZeroOverBlock(data.curve, ch, n)) continue;
        // x (c + 1) / ((2|x| - 1) c + 1)
        if (const float* curve = data.curve.channelData(ch))
            Vec::sigmoid(x, curve, x, n);
        else
            Vec::sigmoid(x, data.curve.value, x, n);
    }
}
} // namespace Korvel::DSP
