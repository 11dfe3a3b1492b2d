#include "effect/engine/DistortionBlock.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/vector/Vec.h"
#include "effect/engine/VeltoParamEnum.h"

#include <cstring>

using namespace Korvel;
using namespace Korvel::DSP;

DistortionBlock::DistortionBlock()
    : pow(std::make_shared<Pow>()), tanh(std::make_shared<TanH>()), exp(std::make_shared<Exp>()),
      amount(DistortionAmount)
{
    addProcessBlock(pow);
    addProcessBlock(tanh);
    addProcessBlock(exp);
    keepOffsetToItself();
}

bool DistortionBlock::sharedLevel(const BlockParameterBase& level, Range<unsigned long> channels)
{
    const float* first = level.channelData(*channels.begin());
    for (unsigned long c : channels)
        if (level.channelData(c) != first) return false;
    return true;
}

bool DistortionBlock::levelsAlike(const BlockParameterBase& level, Range<unsigned long> channels, unsigned long n)
{
    // As the shaper looks at its drives: a channel alike with the one before it takes that one's normalisers.
    const float* before = nullptr;
    for (unsigned long c : channels)
    {
        const float* samples = level.channelData(c);
        if (before != nullptr && std::memcmp(samples, before, n * sizeof(float)) == 0) return true;
        before = samples;
    }
    return false;
}

void DistortionBlock::process(BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled() || channels.isEmpty()) return;
    const std::int32_t type = distortionType.load(std::memory_order_relaxed);
    if (type != kTanH && type != kExp && type != kPow) return;

    BlockParameter<Requirement::Optional> level;
    amount.read(*this, level);
    // The power shaper needs twice the drive for a comparable amount of colour.
    const float k = type == kPow ? 0.4f : 0.2f;

    const bool ownModulations = !level.isConstant() && !sharedLevel(level, channels);
    if (ownModulations && type == kTanH && !levelsAlike(level, channels, n))
    {
        // A modulation of each channel's own: the shaper takes its drive straight from the amount, as the scaled
        // buffers would give it (channels driven alike go the shaper's way, which shares their normalisers).
        for (unsigned long c : channels)
            if (float* x = bus.channelData(c)) Vec::tanhDriveOfLevels(x, level.channelData(c), k, x, n);
        return;
    }

    WorkArrayBuf<float> driveBuffers(this);
    BlockParameter<Requirement::Mandatory> drive;
    drive.isSet = true;
    drive.value = level.value * k;
    if (!level.isConstant())
    {
        // One modulation for every channel: one drive buffer for all of them.
        if (!ownModulations)
        {
            float* one = driveBuffers.channel(*channels.begin());
            Vec::scale(level.channelData(*channels.begin()), k, one, n);
            drive.buffer = one;
        }
        else
        {
            for (unsigned long c : channels)
                Vec::scale(level.channelData(c), k, driveBuffers.channel(c), n);
            drive.channelBuffers = driveBuffers.channels();
        }
    }

    switch (type)
    {
    case kTanH:
    {
        TanHData data;
        data.bus = bus;
        data.drive = drive;
        tanh->processBlock(data, n, channels);
        break;
    }
    case kExp:
    {
        ExpData data;
        data.bus = bus;
        data.drive = drive;
        exp->processBlock(data, n, channels);
        break;
    }
    default:
    {
        PowData data;
        data.bus = bus;
        data.drive = drive;
        pow->processBlock(data, n, channels);
        break;
    }
    }
}
