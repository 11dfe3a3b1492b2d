#include "dsp/blocks/Dust.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/vector/Vec.h"

#include <cstdlib>

namespace Korvel::DSP
{
void Dust::processBlock(DustData& data, unsigned long n, Range<unsigned long> channels)
{
    if (mode > kModulateInput) return;
    const float* first = nullptr;
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        if (copyFirstChannel && first != nullptr)
        {
            Vec::copy(first, x, n);
            continue;
        }
        if (first == nullptr) first = x;
        if (mode == kIntoSilence) Vec::clear(x, n);
        const float* densities = data.density.channelData(c);
        const float* gains = data.gain.channelData(c);
        for (unsigned long i = 0; i < n; ++i)
        {
            // In double: in float the largest rand() rounds up to 2^31 and x would reach 1, so a
            // density of 4 would miss an impulse now and then.
            const double r = static_cast<double>(std::rand()) * static_cast<double>(randomScale);
            const double q =
                static_cast<double>(densities != nullptr ? densities[i] : data.density.value) * 0.25;
            if (!(q > r)) continue;
            const auto t = static_cast<float>(2.0 * (0.5 - r / q));
            if (mode == kModulateInput)
                x[i] *= t * BlockValues::decibelsToGain(gains != nullptr ? gains[i] : data.gain.value) + 1.0f;
            else
                x[i] = t;
        }
    }
}
} // namespace Korvel::DSP
