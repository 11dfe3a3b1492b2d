#include "dsp/blocks/TanH.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <cmath>
#include <cstring>

namespace Korvel::DSP
{
void TanH::processBlock(TanHData& data, unsigned long n, Range<unsigned long> channels)
{
    const bool constant = data.drive.isConstant();
    const float kConstant = 10.0f * data.drive.value + 0.5f;
    // libm's once per call, for a drive that holds.
    const float normaliser = constant ? std::tanh(kConstant) : 0.0f;

    // A channel driven as the last one was (one buffer, or buffers alike: one modulation for both) takes its
    // normalisers.
    WorkBuf<float> normalisers(this);
    const float* normalised = nullptr;
    const auto alike = [n](const float* a, const float* b)
    { return a == b || (a != nullptr && b != nullptr && std::memcmp(a, b, n * sizeof(float)) == 0); };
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
        const float* drive = data.drive.channelData(c);
        if (normalised != nullptr && alike(drive, normalised))
        {
            Vec::tanhDriveNormalised(x, drive, normalisers.data(), x, n);
            continue;
        }
        Vec::tanhDrive(x, drive, x, normalisers.data(), n);
        normalised = drive;
    }
}
} // namespace Korvel::DSP
