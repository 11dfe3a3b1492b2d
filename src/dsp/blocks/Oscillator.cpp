/*
 * Writes phases into the bus and reshapes them in place, or overwrites them with noise. A
 * selection made by setType waits in one packed atomic until processBlock takes it, ahead of the
 * phasor, so that a phasor run in that block already uses the new offset. Channels declared equal
 * are computed once, on the first channel of the walk, and copied from there.
 */
#include "dsp/blocks/Oscillator.h"

#include "dsp/blocks/CosOscillator.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <bit>
#include <optional>

namespace Korvel::DSP
{
namespace
{
// The offset travels as raw bits, so it comes back exactly: type 4 with 0.25 packs to
// 0x000000043E800000.
std::uint64_t pack(unsigned type, float offset)
{
    return (static_cast<std::uint64_t>(type) << 32) | std::bit_cast<std::uint32_t>(offset);
}
} // namespace

Oscillator::Oscillator()
    : phasor(std::make_shared<Phasor>()),
      noise(std::make_shared<WhiteNoise>()), phaseOffsets{{Cosine, 0.0f},      {Sine, 0.0f},
                                                          {Triangle, 0.0f},    {RisingSaw, 0.0f},
                                                          {FallingSaw, 0.25f}, {Square, 0.0f},
                                                          {Noise, 0.0f}},
      requested(pack(Sine, 0.0f))
{
    addProcessBlock(phasor);
    addProcessBlock(noise);
}

void Oscillator::setType(unsigned newType)
{
    if (newType == getType()) return;
    // Throws before either store, so a failed selection leaves the previous one in force.
    const float offset = phaseOffsets.at(newType);
    requested.store(pack(newType, offset));
    // Set after the pair is stored: whoever sees the flag also sees that pair or a newer one.
    typePending.store(true, std::memory_order_release);
}

void Oscillator::applyPendingType()
{
    if (!typePending.exchange(false, std::memory_order_acquire)) return;
    const std::uint64_t r = requested.load();
    const auto newType = static_cast<unsigned>(r >> 32);
    // A shape changed and changed back between two blocks ends here, and the running phase
    // continues without a restart.
    if (newType == type) return;
    type = newType;
    phasor->setFixedOffset(std::bit_cast<float>(static_cast<std::uint32_t>(r)));
    clear();
}

void Oscillator::processBlock(OscillatorData& data, unsigned long n, Range<unsigned long> channels)
{
    applyPendingType();
    if (channels.isEmpty()) return;
    if (!data.phaseGiven) phasor->processBlock(data, n, channels);

    // Only the triangle and the square work in a second buffer.
    std::optional<WorkBuf<float>> work;
    if (type == Triangle || type == Square) work.emplace(this);
    const unsigned long first = *channels.begin();
    bool noiseDone = false;
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        // Shared phases do not make noise equal across channels; only copyFirstChannel does that.
        if ((data.copyFirstChannel || (data.phasesShared && type != Noise)) && c != first)
        {
            if (const float* source = data.bus.channelData(first)) Vec::copy(source, x, n);
            continue;
        }
        if (type == Noise)
        {
            // One call covers the whole channel range, so later channels must not run it again.
            if (!noiseDone)
            {
                WhiteNoiseData noiseData;
                noiseData.output = data.bus;
                noise->processBlock(noiseData, n, channels);
                noiseDone = true;
            }
            continue;
        }
        shape(x, n, data.pulseWidth, work ? work->data() : nullptr);
    }
}

void Oscillator::shape(float* x, unsigned long n, float pulseWidth, float* work) const
{
    switch (type)
    {
    case Cosine:
        Vec::cosOfScaled(x, CosOscillator::kTwoPi, x, n);
        break;
    case Sine:
        Vec::scale(x, CosOscillator::kTwoPi, x, n);
        Vec::sin(x, x, n);
        break;
    case Triangle:
        // 1 - 4 min(p, 1 - p): 1 at p = 0, -1 at p = 0.5
        Vec::scaleOffset(x, -1.0f, 1.0f, work, n);
        Vec::minimum(x, work, work, n);
        Vec::scaleOffset(work, -4.0f, 1.0f, x, n);
        break;
    case RisingSaw:
        Vec::scaleOffset(x, 2.0f, -1.0f, x, n);
        break;
    case FallingSaw:
        Vec::scaleOffset(x, -2.0f, 1.0f, x, n);
        break;
    case Square:
        Vec::offset(x, 0.5f, work, n);
        Vec::fractionalPart(work, work, n);
        // With a pulse width of 0.25, phase 0 becomes 0.5 and gives +1, while phases from 0.5 up
        // to 0.75 wrap to 0 to 0.25 and give -1.
        Vec::thresholdSign(work, pulseWidth, 1.0f, x, n);
        break;
    default:
        break; // an unknown shape leaves the phases
    }
}
} // namespace Korvel::DSP
