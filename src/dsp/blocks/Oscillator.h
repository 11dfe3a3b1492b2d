#pragma once

#include "dsp/blocks/OscillatorData.h"
#include "dsp/blocks/Phasor.h"
#include "dsp/blocks/WhiteNoise.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

namespace Korvel::DSP
{
// Turns phases into one of seven shapes chosen by `setType`.
class Oscillator : public ProcessBlockTemplate<OscillatorData>
{
public:
    enum Type : unsigned
    {
        Cosine = 0,
        Sine = 1,
        Triangle = 2,
        RisingSaw = 3,
        FallingSaw = 4,
        Square = 5,
        Noise = 6
    };

    Oscillator();

    WorkBufCount requiredWorkBufCount() const override { return {2, 0}; }
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread.
    void processBlock(OscillatorData& data, unsigned long n, Range<unsigned long> channels) override;

    // Any thread. A new shape is taken at the start of the next block: its phase offset becomes the
    // phasor's fixed offset and the oscillator is cleared, so it starts from phase 0. Selecting the
    // shape already selected does nothing. A shape without an offset entry throws std::out_of_range.
    void setType(unsigned newType);
    // The shape last selected (it may not have been taken yet).
    unsigned getType() const { return static_cast<unsigned>(requested.load() >> 32); }

    // Message thread, while the tree does not process: one offset (in cycles) per shape.
    void setPhaseOffsets(std::map<unsigned, float> offsets) { phaseOffsets = std::move(offsets); }
    const std::map<unsigned, float>& getPhaseOffsets() const { return phaseOffsets; }

    Phasor& getPhasor() { return *phasor; }

private:
    void applyPendingType();
    void shape(float* x, unsigned long n, float pulseWidth, float* work) const;

    std::shared_ptr<Phasor> phasor;
    std::shared_ptr<WhiteNoise> noise;
    std::map<unsigned, float> phaseOffsets;
    unsigned type = Sine; // audio thread: the shape in use

    // The requested shape in the high word and the bits of its phase offset in the low word, so the
    // audio thread never sees one without the other.
    std::atomic<std::uint64_t> requested;
    std::atomic<bool> typePending{false};
};
} // namespace Korvel::DSP
