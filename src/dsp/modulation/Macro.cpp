/*
 * Spreads a value over the output channels of the range: its samples are copied where it has a
 * buffer, otherwise its single value fills the block.
 */
#include "dsp/modulation/Macro.h"

#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
void Macro::processBlock(MacroData& data, unsigned long n, Range<unsigned long> channels)
{
    for (unsigned long c : channels)
    {
        float* out = data.output.channelData(c);
        if (out == nullptr) continue;
        if (const float* in = data.value.channelData(c))
            Vec::copy(in, out, n);
        else
            Vec::fill(out, data.value.value, n);
    }
}
} // namespace Korvel::DSP
