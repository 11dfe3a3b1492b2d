#include "dsp/blocks/PeakAnalyser.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
void PeakAnalyser::processBlock(PeakAnalyserData& data, unsigned long n, Range<unsigned long> channels)
{
    if (data.output.channelBuffers != nullptr)
    {
        for (unsigned long c : channels)
            Vec::abs(data.input.channelData(c), data.output.channelData(c), n);
        return;
    }

    WorkArrayBuf<float> rectified(this);
    float* out = data.output.channelData(0);
    // The first channel visited starts the maximum, whichever channel that is: the output buffer
    // holds stale samples until then.
    bool first = true;
    for (unsigned long c : channels)
    {
        if (first)
        {
            Vec::abs(data.input.channelData(c), out, n);
            first = false;
            continue;
        }
        float* w = rectified.channel(c);
        Vec::abs(data.input.channelData(c), w, n);
        Vec::maximum(out, w, out, n);
    }
}
} // namespace Korvel::DSP
