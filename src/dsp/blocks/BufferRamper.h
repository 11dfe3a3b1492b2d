#pragma once

#include "dsp/blocks/BufferRamperData.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <cstdint>
#include <vector>

namespace Korvel::DSP
{
// Smooths a signal in place so that jumps of its input become ramps: a linear ramp of `time` ms
// towards each new input value (mode 0), or a one-pole smoother with that time constant (mode 1).
class BufferRamper : public ProcessBlockTemplate<BufferRamperData>
{
public:
    static constexpr std::uint32_t kLinear = 0;
    static constexpr std::uint32_t kExponential = 1;

    struct ChannelData
    {
        float lastTime = 0.0f;         // ms of the running linear ramp
        std::uint64_t samplesLeft = 0; // of the running linear ramp
        float step = 1.0f;             // subtracted from value per sample while ramping
        float lastTarget = 0.0f;       // input that started the running linear ramp
        float value = 0.0f;            // current output, both modes
        double smoothed = 0.0;         // the one-pole state; `value` is it rounded to float
        // The last block (exponential mode) was one constant the state already held: the block and
        // the state came out unchanged, as the next block of that constant will.
        bool heldStill = false;
    };

    explicit BufferRamper(std::uint32_t mode = kLinear) : rampMode(mode) {}

    WorkBufCount requiredWorkBufCount() const override { return {2, 0}; }
    // Message thread. New channels start at rest; existing ones keep their state.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // The ramp state survives a clear, so a cleared owner continues from its last value.
    void clearBlock() override {}
    void clearBlock(unsigned long) override {}
    // Audio thread.
    void processBlock(BufferRamperData& data, unsigned long n, Range<unsigned long> channels) override;

    // Audio thread, exponential mode: a block of n samples of one finite value. When the smoother
    // passes it through unchanged (bypassed, or settled on it), moves the state as processBlock would
    // and returns true, with no pass over a buffer; else returns false, and processBlock on a buffer of
    // `value` does the work.
    bool processConstant(float value, BlockParameterBase& time, unsigned long c, unsigned long n);

    // Audio thread, exponential mode: processBlock on a block of n samples of one finite value at a time that
    // holds one value (no buffer), for a caller that wants only the state it leaves (no block is filled or
    // written): the state moves as there, to the bit, and true is returned; false, with nothing done, for a
    // value that is not finite or a time given per sample (processBlock on a buffer then does the work).
    bool advanceConstant(float value, BlockParameterBase& time, unsigned long c, unsigned long n);

    // Audio thread: whether advanceConstant(value, time, c, n) would run its recurrence (not pass the value
    // as it is, nor leave the work to processBlock): exponential mode, a finite value at one time other than
    // 0, a finite state that does not yet round to the value.
    bool glidesOnConstant(float value, const BlockParameterBase& time, unsigned long c, unsigned long n) const;
    // Audio thread, where glidesOnConstant holds for both: advanceConstant on channel ca of a and channel cb
    // of b, each as it would run alone, to the bit, the two recurrences side by side (each step of one waits
    // on the step before; two apart keep the processor busy). The two must be different states.
    static void advanceGlidingPair(BufferRamper& a, float valueA, BlockParameterBase& timeA, unsigned long ca,
                                   BufferRamper& b, float valueB, BlockParameterBase& timeB, unsigned long cb,
                                   unsigned long n);
    // Audio thread: advanceConstant(value, time, c, chunk) on both, chunk after chunk over n samples, each as
    // alone, to the bit: a chunk in which both glide runs as advanceGlidingPair, any other chunk as
    // advanceConstant. False, with nothing done, where advanceConstant would be false for either at the
    // start. The two must be different states.
    static bool advanceConstantPairInChunks(BufferRamper& a, float valueA, BlockParameterBase& timeA,
                                            unsigned long ca, BufferRamper& b, float valueB,
                                            BlockParameterBase& timeB, unsigned long cb, unsigned long n,
                                            unsigned long chunk);

    // Audio thread, exponential mode, at a time that holds one value (no buffer): when the state rests
    // at `value` (finite), so that a block of it, of any length, passes unchanged and changes nothing,
    // marks it held still as that block would and returns true; else false, with nothing done.
    bool holdAt(float value, const BlockParameterBase& time, unsigned long c);

    // Audio thread: processBlock on channel ca of `a` and channel cb of `b`, each as it would run alone, to the
    // bit; where both smooth at one time each, the two recurrences run side by side, so that neither waits on
    // the other's samples.
    static void processPair(BufferRamper& a, BufferRamperData& dataA, unsigned long ca, BufferRamper& b,
                            BufferRamperData& dataB, unsigned long cb, unsigned long n);

    const ChannelData& getChannelData(unsigned long c) const { return channelData.at(c); }
    // Audio thread: whether channels a and b hold the same state, bit for bit (so that the same input
    // makes the same output of both), and b taking a's state.
    bool channelsMatch(unsigned long a, unsigned long b) const;
    void copyChannel(unsigned long from, unsigned long to) { channelData.at(to) = channelData.at(from); }

    // Set by the owner when it builds the ramper; any value other than the two modes leaves the bus alone.
    std::uint32_t rampMode;

private:
    void processLinear(ChannelData& state, float* x, const BlockParameterBase& time, unsigned long c,
                       unsigned long n) const;
    void processExponential(ChannelData& state, float* x, BlockParameterBase& time, unsigned long c,
                            unsigned long n);
    // processExponential's paths that hand the block on as it is (bypassed, or settled on it): true when one
    // did, the state moved on; false, with only heldStill cleared, where the block needs the smoothing.
    bool passesExponential(ChannelData& state, float* x, BlockParameterBase& time, unsigned long c, unsigned long n);
    // The one-pole recurrence over the block, from the state.
    void smoothExponential(ChannelData& state, float* x, BlockParameterBase& time, unsigned long c, unsigned long n);

    std::vector<ChannelData> channelData;
};
} // namespace Korvel::DSP
