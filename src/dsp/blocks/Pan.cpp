/*
 * Balances the bus in place by attenuating the side the pan moves away from; the other side's gain
 * is capped at 1, so nothing is boosted. In stereo the centre is 0.5, and a pan of 0.3 gives gains
 * of 0.7 and 1.
 */
#include "dsp/blocks/Pan.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
void Pan::processBlock(PanData& data, unsigned long n, Range<unsigned long> channels)
{
    if (!data.pan.isSet) return;
    // In float, so that a block with no channels has no centre instead of a wrapped one.
    const float centre = (static_cast<float>(numChannels) - 1.0f) * 0.5f;
    WorkBuf<float> gain(this);

    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        const float position = static_cast<float>(c);
        if (x == nullptr || position == centre || BlockValues::isZeroOverBlock(data.pan, c, n)) continue;
        const float sign = position < centre ? -1.0f : 1.0f;
        if (const float* p = data.pan.channelData(c))
        {
            // The gain curve is built in the work buffer, which leaves the pan's own samples
            // intact for the other channels.
            Vec::scaleOffset(p, sign, 1.0f, gain.data(), n);
            Vec::clip(gain.data(), 0.0f, 1.0f, gain.data(), n);
            Vec::multiply(x, gain.data(), x, n);
        }
        else
        {
            Vec::scale(x, std::clamp(1.0f + sign * data.pan.value, 0.0f, 1.0f), x, n);
        }
    }
}
} // namespace Korvel::DSP
