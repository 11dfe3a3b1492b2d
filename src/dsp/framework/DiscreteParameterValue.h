#pragma once

#include "dsp/framework/ParameterValue.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace Korvel::DSP
{
// A plain value handed to blocks as a constant: never ramped, modulated or shown.
class DiscreteParameterValue : public ParameterValue
{
public:
    explicit DiscreteParameterValue(float defaultValue) : value(defaultValue) {}

    // Wakes the core too: what a reader took in a block of settled values holds only until a change. The
    // same value again (to the bit) is no change.
    void setValue(float v) override
    {
        const float was = value.exchange(v, std::memory_order_relaxed);
        if (std::bit_cast<std::uint32_t>(was) != std::bit_cast<std::uint32_t>(v)) wake();
    }
    float getRawValue() override { return value.load(std::memory_order_relaxed); }
    ValueContainer getValue(unsigned long) override
    {
        ValueContainer result;
        result.value = value.load(std::memory_order_relaxed);
        return result;
    }
    ValueContainer getExternalModulationValue(unsigned long) override { return {}; }
    float getRampDuration() override { return 0.0f; }
    // Nothing to do before or after a block.
    bool isSettled() const override { return true; }

private:
    std::atomic<float> value;
};
} // namespace Korvel::DSP
