#include "dsp/blocks/FrequencyShifter.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

namespace Korvel::DSP
{
FrequencyShifter::ChannelState::ChannelState(unsigned long length)
{
    for (int k = 0; k < kSections; ++k)
        sections.push_back(std::make_unique<AccelerateBiquadState<float>>(length + 2));
}

FrequencyShifter::FrequencyShifter()
    : cosCarrier(std::make_shared<CosOscillator>()), sinCarrier(std::make_shared<CosOscillator>())
{
    addProcessBlock(cosCarrier);
    addProcessBlock(sinCarrier);
}

void FrequencyShifter::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    const unsigned long length = getMaximumBlockSize();
    if (channelStates.size() == channels &&
        (channels == 0 || channelStates[0]->sections[0]->size == length + 2))
        return;
    channelStates.clear();
    for (unsigned long c = 0; c < channels; ++c)
        channelStates.push_back(std::make_unique<ChannelState>(length));
}

void FrequencyShifter::clearBlock()
{
    for (auto& state : channelStates)
        for (auto& section : state->sections)
            section->clear();
}

void FrequencyShifter::clearBlock(unsigned long channel)
{
    for (auto& section : channelStates.at(channel)->sections)
        section->clear();
}

void FrequencyShifter::processBlock(FrequencyShifterData& data, unsigned long n,
                                    Range<unsigned long> channels)
{
    WorkBuf<float> quadrature(this);
    WorkArrayBuf<float> cosine(this), sine(this);

    // Both carriers advance alike, so they stay a quarter period apart: C = cos(2 pi phi), S = sin(2 pi phi).
    CosOscillatorData carrier;
    carrier.bus.channelBuffers = cosine.channels();
    static_cast<BlockParameterBase&>(carrier.frequency) = data.frequency;
    cosCarrier->processBlock(carrier, n, channels);
    carrier.bus.channelBuffers = sine.channels();
    carrier.phaseShift.value = -0.25f;
    carrier.phaseShift.isSet = true;
    sinCarrier->processBlock(carrier, n, channels);

    for (unsigned long c : channels)
    {
        auto& state = *channelStates.at(c);
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        float* q = quadrature.data();
        Vec::copy(x, q, n);
        runSection(*state.sections[0], kCoefficients[0], x, n);
        runSection(*state.sections[1], kCoefficients[1], x, n);
        runSection(*state.sections[2], kCoefficients[2], q, n);
        runSection(*state.sections[3], kCoefficients[3], q, n);
        // y = I cos(2 pi phi) - Q sin(2 pi phi)
        Vec::multiply(x, cosine.channel(c), x, n);
        Vec::multiply(q, sine.channel(c), q, n);
        Vec::subtract(x, q, x, n);
    }
}

void FrequencyShifter::runSection(AccelerateBiquadState<float>& state, const float* coefficients, float* x,
                                  unsigned long n)
{
    if (n == 0) return;
    float* in = state.input.data;
    float* out = state.output.data;
    Vec::copy(x, in + 2, n);
    Vec::biquad(in, out, coefficients, n);
    Vec::copy(out + 2, x, n);
    // The last two samples become the history of the next call.
    in[0] = in[n];
    in[1] = in[n + 1];
    out[0] = out[n];
    out[1] = out[n + 1];
    state.clearBadStateValue();
}
} // namespace Korvel::DSP
