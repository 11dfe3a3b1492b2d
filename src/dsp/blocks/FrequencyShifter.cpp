#include "dsp/blocks/FrequencyShifter.h"

#include "dsp/framework/WorkArrayBuf.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Korvel::DSP
{
namespace
{
// The sections' coefficients as the cascade takes them for `lanes` lanes, a channel's in-phase and quadrature
// paths side by side: coefficient j of section s in lane l at (5 s + j) lanes + l.
template <unsigned long lanes>
constexpr std::array<float, 10 * lanes> laneCoefficients()
{
    std::array<float, 10 * lanes> c{};
    for (unsigned long lane = 0; lane < lanes; ++lane)
        for (unsigned long s = 0; s < 2; ++s)
            for (unsigned long j = 0; j < 5; ++j)
                c[(5 * s + j) * lanes + lane] = FrequencyShifter::kCoefficients[2 * (lane % 2) + s][j];
    return c;
}

constexpr auto kTwoLanes = laneCoefficients<2>();
constexpr auto kFourLanes = laneCoefficients<4>();
} // namespace

FrequencyShifter::FrequencyShifter() : carrierPhase(std::make_shared<Phasor>())
{
    addProcessBlock(carrierPhase);
}

void FrequencyShifter::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    const unsigned long length = getMaximumBlockSize();
    if (channelStates.size() == channels && preparedLength == length) return;
    channelStates.assign(channels, ChannelState{});
    preparedLength = length;
}

void FrequencyShifter::clearBlock()
{
    std::fill(channelStates.begin(), channelStates.end(), ChannelState{});
}

void FrequencyShifter::clearBlock(unsigned long channel)
{
    channelStates.at(channel) = ChannelState{};
}

void FrequencyShifter::processBlock(FrequencyShifterData& data, unsigned long n,
                                    Range<unsigned long> channels)
{
    WorkBuf<float> quadrature(this);
    WorkArrayBuf<float> cosine(this), sine(this);

    // One ramp of phases phi makes both carriers, C = cos(2 pi phi) and S = cos(2 pi (phi - 1/4)) = sin(2 pi phi),
    // wrapped and turned as two phasors a quarter period apart and their cosines would; channels fed alike
    // share the first one's.
    PhasorData carrier;
    carrier.bus.channelBuffers = cosine.channels();
    static_cast<BlockParameterBase&>(carrier.frequency) = data.frequency;
    carrierPhase->rampOnly(carrier, n, channels);
    const bool shared = carrierPhase->channelsWereShared();
    const unsigned long first = channels.isEmpty() ? 0 : *channels.begin();
    for (unsigned long c : shared ? Range<unsigned long>{first, first} : channels)
        Vec::quadratureCarriers(cosine.channel(c), CosOscillator::kTwoPi, cosine.channel(c), sine.channel(c), n);

    // y = I cos(2 pi phi) - Q sin(2 pi phi)
    const auto mix = [&](unsigned long c, float* x, float* q)
    {
        const unsigned long k = shared ? first : c;
        Vec::multiplySubtractMultiplied(x, cosine.channel(k), q, sine.channel(k), x, n);
    };
    const auto single = [&](unsigned long c, float* x)
    {
        float* q = quadrature.data();
        Vec::copy(x, q, n);
        ChannelState* state = &channelStates[c];
        runSections(&state, &x, &q, 1, n);
        mix(c, x, q);
    };
    // Channels two at a time, in-phase and quadrature paths of both in four lanes, the two quadrature
    // signals side by side in the one buffer; a channel alone, or two on one buffer (one after the other,
    // as two calls run them), in two lanes.
    const bool room = quadrature.buffer->size >= 2 * n;
    bool holding = false;
    unsigned long held = 0;
    for (unsigned long c : channels)
    {
        channelStates.at(c);
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        if (!room)
        {
            single(c, x);
            continue;
        }
        if (!holding || data.bus.channelData(held) == x)
        {
            if (holding) single(held, data.bus.channelData(held));
            held = c;
            holding = true;
            continue;
        }
        float* xs[2] = {data.bus.channelData(held), x};
        float* qs[2] = {quadrature.data(), quadrature.data() + n};
        ChannelState* states[2] = {&channelStates[held], &channelStates[c]};
        Vec::copy(xs[0], qs[0], n);
        Vec::copy(xs[1], qs[1], n);
        runSections(states, xs, qs, 2, n);
        mix(held, xs[0], qs[0]);
        mix(c, xs[1], qs[1]);
        holding = false;
    }
    if (holding) single(held, data.bus.channelData(held));
}

void FrequencyShifter::runSections(ChannelState* const* states, float* const* x, float* const* q,
                                   unsigned long count, unsigned long n)
{
    if (n == 0) return;
    // Lane 2 i is channel i's in-phase pair on x[i], lane 2 i + 1 its quadrature pair on q[i]: section s of
    // a lane takes section s (in-phase) or 2 + s (quadrature) of the coefficients, entry j at (5 s + j) L + lane,
    // its history at (4 s + j) L + lane, for L lanes. A channel's history is kept in its two lanes' order, so
    // it goes in and out in pairs.
    const unsigned long lanes = 2 * count;
    const float* coefficients = lanes == 2 ? kTwoLanes.data() : kFourLanes.data();
    alignas(16) float history[32];
    float* signals[4] = {};
    for (unsigned long i = 0; i < count; ++i)
    {
        signals[2 * i] = x[i];
        signals[2 * i + 1] = q[i];
        const float* h = states[i]->history.data();
        for (unsigned long row = 0; row < 8; ++row)
        {
            history[row * lanes + 2 * i] = h[2 * row];
            history[row * lanes + 2 * i + 1] = h[2 * row + 1];
        }
    }
    Vec::biquadCascade(signals, lanes, coefficients, history, 2, n);
    // The last two samples become the history of the next call; a value gone bad (not finite, or too large or
    // too small to matter) starts again from 0.
    for (unsigned long e = 0; e < 8 * lanes; ++e)
    {
        const float m = std::fabs(history[e]);
        history[e] = (m > 1.0e-15f) & (m < 1.0e15f) ? history[e] : 0.0f;
    }
    for (unsigned long i = 0; i < count; ++i)
    {
        float* h = states[i]->history.data();
        for (unsigned long row = 0; row < 8; ++row)
        {
            h[2 * row] = history[row * lanes + 2 * i];
            h[2 * row + 1] = history[row * lanes + 2 * i + 1];
        }
    }
}
} // namespace Korvel::DSP
