#pragma once

#include "dsp/framework/ValueContainer.h"

#include <atomic>
#include <cstdint>

namespace Korvel::DSP
{
class ContinuousParameterValue;
class VisualizableValue;

// The audio side of a numeric parameter: a plain value or a ramped, modulatable one.
class ParameterValue
{
public:
    virtual ~ParameterValue() = default;

    // Any thread: a new target.
    virtual void setValue(float value) = 0;
    virtual void setMonophonicModulation(float) {}
    // Any thread: the last value set (the target, not the ramped output).
    virtual float getRawValue() = 0;
    // Audio thread: the value for the current block.
    virtual ValueContainer getValue(unsigned long voiceIndex) = 0;
    // Audio thread: the same, but a value that settled is still handed out as a buffer of itself. For
    // blocks whose constant path computes differently from their buffer path (a phasor sums a buffer
    // of frequencies but ramps by a constant one), so that a settled value plays as it did while ramping.
    virtual ValueContainer getValueAsBuffer(unsigned long voiceIndex) { return getValue(voiceIndex); }
    virtual ValueContainer getExternalModulationValue(unsigned long voiceIndex) = 0;
    virtual VisualizableValue* getModulatedValue() { return nullptr; }
    virtual float getRampDuration() = 0;
    // Any thread: a modulation node starts or stops writing into this value.
    virtual void startModulation(bool perChannel) {}
    virtual void endModulation() {}
    // Message thread, while the tree does not process.
    virtual void init(unsigned long channelCount, double sampleRate) {}
    // Message thread, at init after the value's own: a value that would take its target in the first block
    // without a ramp, unmodulated, does that block's work now, for blocks of up to n samples, and is
    // settled; false, with nothing done, for any other (the first block looks at it).
    virtual bool settleBeforeFirstBlock(unsigned long n) { return isSettled(); }
    // Audio thread, once per block before and after the blocks ran.
    virtual void process(unsigned long blockSize) {}
    virtual void postProcess(unsigned long blockSize) {}
    // Audio thread, after postProcess: whether process and postProcess would do nothing in the coming
    // blocks, until a new target or a start or end of modulation raises the wake flag. A value that
    // cannot tell is called every block.
    virtual bool isSettled() const { return false; }
    // This value as the ramped kind, or null: a caller that holds it so runs its calls without a virtual call.
    virtual ContinuousParameterValue* asRamped() { return nullptr; }

    // While no other thread holds the value yet (the core's construction): what a new target or a
    // modulation start or end raises, so that the core calls a settled value again: the value's own bit
    // in a word of the core's (the core then looks at the values woken, not at all of them), then the
    // flag that some value woke.
    void setWakeFlag(std::atomic<bool>* flag, std::atomic<std::uint64_t>* word, std::uint64_t bit)
    {
        wakeFlag = flag;
        wakeWord = word;
        wakeBit = bit;
    }

protected:
    // Any thread, after the change is stored. The bit first: whoever finds the flag finds the bit.
    void wake()
    {
        if (wakeWord != nullptr) wakeWord->fetch_or(wakeBit, std::memory_order_release);
        if (wakeFlag != nullptr) wakeFlag->store(true, std::memory_order_release);
    }

private:
    std::atomic<bool>* wakeFlag = nullptr;
    std::atomic<std::uint64_t>* wakeWord = nullptr;
    std::uint64_t wakeBit = 0;
};
} // namespace Korvel::DSP
