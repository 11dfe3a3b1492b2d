#pragma once

#include "dsp/blocks/BiquadFilter.h"
#include "dsp/blocks/BufferRamper.h"
#include "dsp/blocks/LfoData.h"
#include "dsp/blocks/Oscillator.h"
#include "dsp/blocks/Phasor.h"
#include "dsp/blocks/RandomOscillator.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Korvel::DSP
{
// Low-frequency oscillator: a periodic shape or random steps, at a free rate or a note value locked to
// the tempo, with a stereo phase spread, a time offset, a curve on the phase, optional smoothing and a
// fixed 1 kHz low-pass, clipped to -1 .. 1.
class Lfo : public ProcessBlockTemplate<LfoData>
{
public:
    enum RandomMode
    {
        Periodic = 0,
        Random = 1
    };

    Lfo();

    WorkBufCount requiredWorkBufCount() const override { return {0, 2}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Message thread, while the tree does not process.
    void init(unsigned long channels, float rate) override;
    // Audio thread. Fills `bus` for the channels of the range.
    void processBlock(LfoData& data, unsigned long n, Range<unsigned long> channels) override;

    // The owner's settings, any thread; read at the next block. The shape itself is selected on the
    // oscillator (Oscillator::setType), the phase offset and transport sync on the phasor.
    std::atomic<int> waveform{0};          // kept for the owner; processing does not read it
    std::atomic<int> syncMode{0};          // 0 uses freeRate, anything else syncRate and the tempo
    std::atomic<int> randomMode{Periodic}; // any other value leaves the phases in the bus
    std::atomic<bool> tripletsAllowed{true};
    // Set when the LFO is built.
    bool lowPassEnabled = true;
    // Set when the LFO is built: the clipped output becomes x * outputScale + outputOffset, in the same pass
    // (a modulator maps -1 .. 1 to 0 .. 1).
    float outputScale = 1.0f;
    float outputOffset = 0.0f;

    // Note lengths in whole notes, longest first: the rates that a sync value without triplets snaps to.
    const std::vector<float> noteValues = {
        256.0f,       128.0f,       64.0f,        32.0f,        16.0f,         8.0f,
        4.0f,         2.0f,         1.0f,         1.0f / 2.0f,  3.0f / 8.0f,   1.0f / 3.0f,
        1.0f / 3.0f,  1.0f / 4.0f,  3.0f / 16.0f, 1.0f / 6.0f,  1.0f / 8.0f,   1.0f / 12.0f,
        1.0f / 16.0f, 1.0f / 24.0f, 1.0f / 32.0f, 1.0f / 64.0f, 1.0f / 128.0f, 1.0f / 256.0f};
    const float beatsPerWholeNote = 4.0f;

    Phasor& getPhasor() { return *phasor; }
    Oscillator& getOscillator() { return *oscillator; }
    RandomOscillator& getRandomOscillator() { return *randomOscillator; }

    // The sync value actually used: without triplets, a value that is not a whole number of 64ths
    // becomes the next shorter note of `noteValues`.
    float snapSyncValue(float v) const;

private:
    // Hands the smoother the state its bypassed blocks would have left it in.
    void catchUpSmoother();

    std::shared_ptr<Phasor> phasor;
    std::shared_ptr<Oscillator> oscillator;
    std::shared_ptr<RandomOscillator> randomOscillator;
    std::shared_ptr<BufferRamper> smoother;
    std::shared_ptr<BiquadFilter> lowPass;
    BiquadFilter::SettledStereo lowPassPass;
    // Audio thread: the children's records, built once; each block sets what it hands them.
    PhasorData phases;
    OscillatorData shaped;
    BiquadFilterData filtered;
    // While the smoothing time holds at 0 the smoother would only hand each block on and take its last sample
    // as its state: that sample is kept per channel (audio thread) and handed over before it next smooths.
    std::vector<float> bypassedLast;
    std::vector<unsigned char> bypassedChannel;
    bool smootherBehind = false;
};
} // namespace Korvel::DSP
