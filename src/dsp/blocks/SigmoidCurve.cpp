#include "dsp/blocks/SigmoidCurve.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
void SigmoidCurve::processBlock(SigmoidCurveData& data, unsigned long n, Range<unsigned long> channels)
{
    if (!data.curve.isSet) return;
    WorkBuf<float> denominator(this), numerator(this);
    const bool constant = data.curve.isConstant();
    const float c = data.curve.value;

    for (unsigned long ch : channels)
    {
        float* x = data.bus.channelData(ch);
        if (x == nullptr || BlockValues::isZeroOverBlock(data.curve, ch, n)) continue;
        // c (2|x| - 1) + 1
        Vec::abs(x, denominator.data(), n);
        Vec::scaleOffset(denominator.data(), 2.0f, -1.0f, denominator.data(), n);
        if (constant)
        {
            Vec::scaleOffset(denominator.data(), c, 1.0f, denominator.data(), n);
            Vec::scale(x, c + 1.0f, x, n);
        }
        else
        {
            const float* curve = data.curve.channelData(ch);
            Vec::multiply(denominator.data(), curve, denominator.data(), n);
            Vec::offset(denominator.data(), 1.0f, denominator.data(), n);
            Vec::offset(curve, 1.0f, numerator.data(), n);
            Vec::multiply(x, numerator.data(), x, n);
        }
        Vec::divide(x, denominator.data(), x, n);
    }
}
} // namespace Korvel::DSP
