#include "dsp/blocks/EnvelopeFollower.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace Korvel::DSP
{
namespace
{
bool gainsAlike(const BlockParameterBase& gain, Range<unsigned long> channels, unsigned long n)
{
    const float* first = gain.channelData(*channels.begin());
    for (unsigned long c : channels)
    {
        const float* other = gain.channelData(c);
        if (other != first && std::memcmp(first, other, n * sizeof(float)) != 0) return false;
    }
    return true;
}
} // namespace

EnvelopeFollower::EnvelopeFollower()
    : gain(std::make_shared<Gain>()), sigmoidCurve(std::make_shared<SigmoidCurve>()),
      peakAnalyser(std::make_shared<PeakAnalyser>())
{
    addProcessBlock(gain);
    addProcessBlock(sigmoidCurve);
    addProcessBlock(peakAnalyser);
}

EnvelopeFollower::~EnvelopeFollower() = default;

const float* EnvelopeFollower::incrementsFor(BlockParameterBase& timeMs, HeldIncrement& held,
                                             std::optional<WorkBuf<float>>& buffer, unsigned long n)
{
    if (timeMs.channelData(0) != nullptr)
    {
        buffer.emplace(this);
        getIncrementFor(timeMs, buffer->data(), 0, n);
        return buffer->data();
    }
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(timeMs.value);
    if (!held.known || held.timeBits != bits || held.sampleRate != sampleRate)
    {
        getIncrementFor(timeMs, &held.increment, 0, 1);
        held.timeBits = bits;
        held.sampleRate = sampleRate;
        held.known = true;
    }
    return &held.increment;
}

void EnvelopeFollower::processBlock(EnvelopeFollowerData& data, unsigned long n,
                                    Range<unsigned long> channels)
{
    if (envelope == 0.0f)
    {
        bool silent = true;
        for (unsigned long c : channels)
        {
            const float* x = data.input.channelData(c);
            if (n > 0 && (x[0] != 0.0f || Vec::minValue(x, n) != Vec::maxValue(x, n)))
            {
                silent = false;
                break;
            }
        }
        if (silent)
        {
            for (unsigned long c : channels)
                Vec::clear(data.output.channelData(c), n);
            return;
        }
    }

    WorkBuf<float> envelopeBuffer(this);
    float* e = envelopeBuffer.data();
    // A time that holds is one increment, read with a stride of 0.
    std::optional<WorkBuf<float>> attackBuffer, releaseBuffer;
    const float* up = incrementsFor(data.attack, heldAttack, attackBuffer, n);
    const float* down = incrementsFor(data.release, heldRelease, releaseBuffer, n);
    const bool upMoves = attackBuffer.has_value(), downMoves = releaseBuffer.has_value();

    // The peak over the channels of the input after its gain. A gain g shared by the channels scales the
    // peak once instead of a copy of every channel: g is positive and rounding keeps order, so the
    // largest |x g| is the largest |x| times g, to the bit.
    const auto peakOver = [&](const BlockBus& input)
    {
        PeakAnalyserData peak;
        peak.output.buffer = e;
        peak.input = input;
        peakAnalyser->processBlock(peak, n, channels);
    };
    GainData gained;
    static_cast<BlockParameterBase&>(gained.gain) = data.gain;
    // Per-channel gains that hold the same samples (a modulation alike in every channel) are one shared gain.
    if (data.gain.isSet && data.gain.channelBuffers != nullptr && gainsAlike(data.gain, channels, n))
    {
        gained.gain.buffer = data.gain.channelData(*channels.begin());
        gained.gain.channelBuffers = nullptr;
        gained.gain.offset = 0;
    }
    if (!gained.gain.isSet || gained.gain.channelBuffers == nullptr)
    {
        if (channels.size() == 2)
        {
            // The analyser's passes over a pair (abs of each, then their maximum, in its order) in one.
            const unsigned long a = *channels.begin(), b = a == channels.first ? channels.last : channels.first;
            Vec::peakOfTwo(data.input.channelData(a), data.input.channelData(b), e, n);
        }
        else
            peakOver(data.input);
        gained.bus.buffer = e;
        if (gained.gain.isSet) gain->processBlock(gained, n, {0, 0, false});
    }
    else
    {
        WorkArrayBuf<float> work(this);
        for (unsigned long c : channels)
            Vec::copy(data.input.channelData(c), work.channel(c), n);
        gained.bus.channelBuffers = work.channels();
        gain->processBlock(gained, n, channels);
        BlockBus gainedInput;
        gainedInput.channelBuffers = work.channels();
        peakOver(gainedInput);
    }
    // One-pole smoothing. It reads the peaks clipped to [0, largest float]: a NaN sample reads as silence, as
    // it would otherwise stick in the envelope, which nothing resets. The rates are in [0, 1]
    // (getIncrementFor clips them) and the distances finite (the peaks are clipped, s stays between its start
    // and them), so |d * rate| <= |d|: a step never overshoots. A distance of 0 steps by d * rate = +-0,
    // which leaves s alone (a zero s becomes +0).
    envelope = Vec::followEnvelope(e, up, upMoves ? 1 : 0, down, downMoves ? 1 : 0, kZeroThreshold, envelope, n);

    if (data.outputScale.isSet)
    {
        if (const float* scale = data.outputScale.channelData(0))
            Vec::multiply(e, scale, e, n);
        else if (data.outputScale.value != 1.0f) // e is finite here: e * 1 is e
            Vec::scale(e, data.outputScale.value, e, n);
    }
    // The envelope is final in the first channel; the others copy it.
    const unsigned long first = *channels.begin();
    float* out = data.output.channelData(first);
    Vec::clip(e, 0.0f, 1.0f, out, n);

    if (data.curve.isSet)
    {
        SigmoidCurveData shaped;
        shaped.bus.buffer = out;
        static_cast<BlockParameterBase&>(shaped.curve) = data.curve;
        sigmoidCurve->processBlock(shaped, n, {0, 0, false});
    }

    for (unsigned long c : channels)
        if (c != first) Vec::copy(out, data.output.channelData(c), n);
}
} // namespace Korvel::DSP
