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
        runSections(state, x, q, n);
        // y = I cos(2 pi phi) - Q sin(2 pi phi)
        Vec::multiply(x, cosine.channel(c), x, n);
        Vec::multiply(q, sine.channel(c), q, n);
        Vec::subtract(x, q, x, n);
    }
}

void FrequencyShifter::runSections(ChannelState& state, float* x, float* q, unsigned long n)
{
    if (n == 0) return;
    // The in-phase pair on x in lane 0, the quadrature pair on q in lane 1, sample by sample in one pass:
    // section s of lane i takes section 2 i + s's coefficients and history, entry j at (5 s + j) * 2 + i
    // and (4 s + j) * 2 + i.
    float coefficients[20], history[16];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i)
        {
            const int section = 2 * i + s;
            for (int j = 0; j < 5; ++j)
                coefficients[(5 * s + j) * 2 + i] = kCoefficients[section][j];
            const AccelerateBiquadState<float>& h = *state.sections[static_cast<std::size_t>(section)];
            history[(4 * s + 0) * 2 + i] = h.input.data[0];
            history[(4 * s + 1) * 2 + i] = h.input.data[1];
            history[(4 * s + 2) * 2 + i] = h.output.data[0];
            history[(4 * s + 3) * 2 + i] = h.output.data[1];
        }
    float* channels[2] = {x, q};
    Vec::biquadCascade(channels, 2, coefficients, history, 2, n);
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i)
        {
            // The last two samples become the history of the next call.
            AccelerateBiquadState<float>& h = *state.sections[static_cast<std::size_t>(2 * i + s)];
            h.input.data[0] = history[(4 * s + 0) * 2 + i];
            h.input.data[1] = history[(4 * s + 1) * 2 + i];
            h.output.data[0] = history[(4 * s + 2) * 2 + i];
            h.output.data[1] = history[(4 * s + 3) * 2 + i];
            h.clearBadStateValue();
        }
}
} // namespace Korvel::DSP
