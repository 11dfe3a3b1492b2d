#include "effect/engine/DistortionBlock.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/vector/Vec.h"
#include "effect/engine/VeltoParamEnum.h"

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

void DistortionBlock::process(BlockBus bus, unsigned long n, Range<unsigned long> channels)
{
    if (!isEnabled() || channels.isEmpty()) return;
    const std::int32_t type = distortionType.load(std::memory_order_relaxed);
    if (type != kTanH && type != kExp && type != kPow) return;

    BlockParameter<Requirement::Optional> level;
    amount.read(*this, level);
    // The power shaper needs twice the drive for a comparable amount of colour.
    const float k = type == kPow ? 0.4f : 0.2f;

    WorkArrayBuf<float> driveBuffers(this);
    BlockParameter<Requirement::Mandatory> drive;
    drive.isSet = true;
    drive.value = level.value * k;
    if (!level.isConstant())
    {
        // One modulation for every channel: one drive buffer for all of them.
        const float* first = level.channelData(*channels.begin());
        bool shared = true;
        for (unsigned long c : channels)
            shared = shared && level.channelData(c) == first;
        if (shared)
        {
            float* one = driveBuffers.channel(*channels.begin());
            Vec::scale(first, k, one, n);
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
