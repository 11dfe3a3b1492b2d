/*
 * Filters each channel through a line that holds its last `taps` samples followed by the new ones,
 * so a window can reach back across block borders. The window is shared by the channels and
 * rebuilt only when the length changes; the lines are per channel and come from init, which has to
 * run first.
 */
#include "dsp/blocks/FIRFilter.h"

#include "dsp/vector/Vec.h"

#include <algorithm>

namespace Korvel::DSP
{
FIRFilter::FIRFilter(int type) : window(kMaxLength), windowType(type) {}

void FIRFilter::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    states.clear();
    for (unsigned long c = 0; c < channels; ++c)
        states.push_back(std::make_unique<AccelerateWindowState>());
}

void FIRFilter::processBlock(FIRFilterData& data, unsigned long n, Range<unsigned long> channels)
{
    const unsigned long taps = std::min(data.length, kMaxLength);
    if (taps < 2) return;
    if (windowDirty || taps != windowLength)
    {
        windowLength = taps;
        windowDirty = false;
        if (windowType == Hann)
            Vec::hannWindow(window.data, taps, true);
        else
            Vec::fill(window.data, 1.0f, taps);
        // Rectangular weights then sum to 1: 4 taps of 0.25.
        Vec::scale(window.data, static_cast<float>(1.0 / static_cast<double>(taps)), window.data, taps);
    }

    // The state holds `taps` history values and then the new ones; long blocks go through in pieces
    // that fit behind the history.
    const unsigned long piece = AccelerateWindowState::kSize - taps;
    for (unsigned long c : channels)
    {
        float* line = states.at(c)->values;
        float* audio = data.bus.channelData(c);
        for (unsigned long o = 0; o < n; o += piece)
        {
            const unsigned long m = std::min(piece, n - o);
            // The input has to be in the line before the output overwrites it.
            Vec::copy(audio + o, line + taps, m);
            Vec::firDecimate(line, 1, window.data, taps, audio + o, m);
            // The newest `taps` values become the next history: with 4 taps and m = 10, entries 10
            // to 13 move to the front.
            Vec::copy(line + m, line, taps);
        }
    }
}
} // namespace Korvel::DSP
