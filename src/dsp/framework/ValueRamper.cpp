#include "dsp/framework/ValueRamper.h"

#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>

namespace Korvel::DSP
{
void ValueRamper::init(unsigned long, float rate)
{
    ProcessBlock::init(1, rate);
    // The product is taken in float: 0.02 s at 48 kHz is 960 samples, not 959.
    const float samples = rate * rampDuration;
    rampLength.exchange(static_cast<std::uint64_t>(std::max(1.0, static_cast<double>(samples))));
}

void ValueRamper::setTargetValue(float value, bool ramp)
{
    targetValue.exchange(value);
    shouldRamp.exchange(ramp);
    if (!shouldRamp.load()) lastOutput.store(targetValue.load());
    targetPending.exchange(true);
}

bool ValueRamper::holds(float value) const
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return !targetPending.load(std::memory_order_acquire) &&
           std::bit_cast<std::uint32_t>(targetValue.load()) == bits &&
           std::bit_cast<std::uint32_t>(lastOutput.load(std::memory_order_relaxed)) == bits;
}

void ValueRamper::processBlock(ValueRamperData& data, unsigned long n, Range<unsigned long>)
{
    float* out = data.output;
    // The flag is taken before the target is read: a target set in between raises it again and is
    // picked up by the next block. Read first: most blocks of most parameters have nothing pending, and
    // an exchange on each of them every block is not free.
    if (targetPending.load(std::memory_order_acquire) && targetPending.exchange(false))
    {
        const float target = targetValue.load();
        const float last = lastOutput.load(std::memory_order_relaxed);
        if (currentValue != target || last != target)
        {
            const std::uint64_t length = rampLength.load();
            // From where the output already is, a ramp would write the target all along and keep the value
            // unsettled for its whole length: the first blocks after a preparation did so for every value
            // set again with its own value.
            remaining = shouldRamp.load() && last != target ? length : 0;
            increment = (last - target) / static_cast<float>(length);
            currentValue = target;
            if (remaining == 0) isFilled = false;
        }
    }

    if (data.changedFlag != nullptr) *data.changedFlag = false;

    blockIsConstant = remaining == 0;
    if (remaining > 0)
    {
        const unsigned long m = static_cast<unsigned long>(std::min<std::uint64_t>(n, remaining));
        Vec::ramp(out, currentValue + static_cast<float>(remaining) * increment, -increment, m);
        remaining -= m;
        if (m < n) Vec::fill(out + m, currentValue, n - m);
        if (data.changedFlag != nullptr) *data.changedFlag = true;
        isFilled = false;
    }
    else if (!isFilled || lastBlockSize != n)
    {
        Vec::fill(out, currentValue, n);
        isFilled = true;
        if (data.changedFlag != nullptr) *data.changedFlag = true;
    }

    if (n > 0) lastOutput.store(out[n - 1], std::memory_order_relaxed);
    lastBlockSize = n;
}
} // namespace Korvel::DSP
