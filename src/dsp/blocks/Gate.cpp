#include "dsp/blocks/Gate.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace Korvel::DSP
{
namespace
{
constexpr float kLowest = std::numeric_limits<float>::lowest();

float readAt(const float* samples, float constant, unsigned long k)
{
    return samples != nullptr ? samples[k] : constant;
}

// One step of the gain toward its target: up or down by the increment, landing exactly on the target,
// and a gain that is as good as silent is silent.
inline float rampStep(float s, float target, float up, float down)
{
    const float d = target - s;
    float step = d > 0.0f ? up : (d < 0.0f ? -down : 0.0f);
    if (std::fabs(d) < std::fabs(step)) step = d;
    s += step;
    if (std::fabs(s) <= Gate::kZeroThreshold) s = 0.0f;
    return s;
}

// Whether rampStep leaves the gain where it is, whatever the steps (they are never NaN: getIncrementFor clips
// them to 0 .. 1): at its target, or silenced while its target is too small to leave silence (the step toward
// it is at most that far and is silenced again: the closed gain at -90 dB).
bool rampHolds(float gain, float target)
{
    const bool silenced = std::bit_cast<std::uint32_t>(gain) == 0u;
    if (target == gain) return std::fabs(gain) > Gate::kZeroThreshold || silenced;
    return silenced && std::fabs(target) <= Gate::kZeroThreshold;
}

// A setting's samples, or its one value read with a stride of 0.
struct Samples
{
    const float* at;
    unsigned long stride;
    float operator[](unsigned long k) const { return at[k * stride]; }
};

Samples samplesOf(const float* buffer, const float& value)
{
    return buffer != nullptr ? Samples{buffer, 1} : Samples{&value, 0};
}
} // namespace

void Gate::rampThroughStates(GateData& data, State& state, const float* level, float openGain, float shutGain,
                             float* out, unsigned long index, unsigned long n)
{
    const Samples threshold = samplesOf(data.threshold.channelData(index), data.threshold.value);
    const Samples hysteresis = samplesOf(data.hysteresis.channelData(index), data.hysteresis.value);
    // Increments as a block of them would hold them: one value for a time that holds.
    WorkBuf<float> attackBuffer(this), releaseBuffer(this);
    float upValue = 0.0f, downValue = 0.0f;
    const auto increments = [&](BlockParameterBase& time, float* buffer, float& value)
    {
        if (const float* ms = time.channelData(index))
        {
            Vec::incrementsOfTimes(ms, sampleRate, buffer, n); // what getIncrementFor makes of a buffer
            return Samples{buffer, 1};
        }
        getIncrementFor(time, &value, index, 1);
        return Samples{&value, 0};
    };
    const Samples up = increments(data.attack, attackBuffer.data(), upValue);
    const Samples down = increments(data.release, releaseBuffer.data(), downValue);

    const float gains[2] = {openGain, shutGain};
    if (std::isfinite(openGain) && std::isfinite(shutGain) && std::isfinite(state.gain))
    {
        // Then the gain stays finite and the increments are neither negative nor NaN, so rampStep's steps come
        // down to a clamp of the distance to the target, up by at most the attack's increment and down by at most
        // the release's: the vector layer's ramp, without branches (the level on noise would mispredict them).
        const auto lane = [](const Samples& v) { return Vec::LaneSamples{v.at, v.stride}; };
        Vec::gateRamp(level, lane(threshold), lane(hysteresis), lane(up), lane(down), gains, kZeroThreshold,
                      state.closed, state.gain, out, n);
        return;
    }

    bool closed = state.closed;
    float s = state.gain;
    for (unsigned long k = 0; k < n; ++k)
    {
        const float theta = threshold[k];
        if (closed)
        {
            if (level[k] > theta - hysteresis[k]) closed = false;
        }
        else if (level[k] < theta)
            closed = true;
        s = rampStep(s, closed ? shutGain : openGain, up[k], down[k]);
        out[k] = s;
    }
    state.closed = closed;
    state.gain = s;
}

Gate::Gate(bool onlyEnvelope)
    : peakAnalyser(std::make_shared<PeakAnalyser>()), delay(std::make_shared<SimpleDelay>(5000)), states(1),
      envelopeOnly(onlyEnvelope)
{
    addProcessBlock(peakAnalyser);
    if (!envelopeOnly) addProcessBlock(delay);
}

Gate::~Gate() = default;

void Gate::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    if (channels > states.size()) states.resize(channels);
}

void Gate::processBlock(GateData& data, unsigned long n, Range<unsigned long> channels)
{
    // Level: the loudest channel's peak in dB; silence reads as the lowest float and closes the gate.
    if (data.input.channelBuffers == nullptr)
    {
        // One buffer (the feedback chain's calls): its magnitudes in one pass.
        WorkBuf<float> levelBuffer(this);
        float* level = levelBuffer.data();
        Vec::decibelsOfMagnitudes(data.input.channelData(0), level, n);
        gateOnLevel(data, level, n, channels);
        return;
    }
    PeakAnalyserData peak;
    peak.input = data.input;
    // The levels are only compared with the threshold and the opening level: with both held, a peak well
    // below or above them compares as the lowest or largest float does, and only peaks near them take the
    // logarithm (the peaks are magnitudes already, so their decibels are decibelsOfPeaks' to the bit).
    float quiet = 0.0f, loud = 0.0f;
    const bool bounded = levelBounds(data, channels.first, channels.first, quiet, loud);
    const Range<unsigned long> peaked = peakAnalyser->getDefaultChannelRange(peak);
    if (bounded && staysClosed(data, peaked, quiet, channels.first, n))
    {
        playHeldGain(data, states.at(channels.first).gain, n, channels);
        return;
    }
    WorkBuf<float> levelBuffer(this);
    float* level = levelBuffer.data();
    peak.output.buffer = level;
    peakAnalyser->processBlock(peak, n, peaked);
    if (bounded)
        Vec::decibelsOfMagnitudesBetween(level, quiet, loud, level, n);
    else
        BlockValues::peaksToDecibels(level, n);
    gateOnLevel(data, level, n, channels);
}

bool Gate::staysClosed(GateData& data, Range<unsigned long> peaked, float quiet, unsigned long index,
                       unsigned long n)
{
    // The gate modulator on a silent or quiet input: closed, its gain held at the closed gain (or silenced
    // below it), every peak below `quiet` (each level the lowest float, which opens nothing): no level, no ramp.
    const State& state = states.at(index);
    if (!state.closed || data.closedGain.channelData(index) != nullptr) return false;
    aimAt(data.closedGain.value);
    if (!rampHolds(state.gain, aims[1])) return false;
    const float bound = std::nextafter(quiet, 0.0f); // NaN is not at most it
    if (peaked.first == 0 && peaked.last == 1 && !peaked.reversed)
    {
        const float* left = data.input.channelData(0);
        const float* right = data.input.channelData(1);
        return left != nullptr && right != nullptr && !Vec::anyMagnitudeAbovePair(left, right, bound, n);
    }
    for (unsigned long c : peaked)
    {
        const float* x = data.input.channelData(c);
        if (x == nullptr || Vec::anyMagnitudeAbove(x, bound, n)) return false;
    }
    return true;
}

void Gate::delayByLookahead(GateData& data, unsigned long n)
{
    if (data.lookahead == 0) return;
    SimpleDelayData delayed;
    delayed.bus = data.output;
    delayed.delaySamples = data.lookahead;
    delay->processBlock(delayed, n, delay->getDefaultChannelRange(delayed));
}

void Gate::playHeldGain(GateData& data, float held, unsigned long n, Range<unsigned long> channels)
{
    if (envelopeOnly)
    {
        for (unsigned long c : channels)
            Vec::fill(data.output.channelData(c), held, n);
        return;
    }
    delayByLookahead(data, n);
    // A gain of one leaves the audio as it is; another held gain scales it.
    if (held == 1.0f) return;
    for (unsigned long c : getDefaultChannelRange(data))
    {
        float* x = data.output.channelData(c);
        Vec::scale(x, held, x, n);
    }
}

void Gate::processPair(GateData& data, float* xa, unsigned long a, float* xb, unsigned long b, unsigned long n)
{
    const auto onBuffer = [&data](float* x)
    {
        data.input.buffer = data.output.buffer = x;
        data.input.channelBuffers = data.output.channelBuffers = nullptr;
        data.input.offset = data.output.offset = 0;
    };
    if (xa == xb)
    {
        // One buffer gated twice: the second level is that of the first gating's output.
        for (unsigned long c : {a, b})
        {
            onBuffer(xa);
            processBlock(data, n, {c, c, false});
        }
        return;
    }
    WorkBuf<float> levelA(this), levelB(this);
    // Below, the levels are only compared with the threshold and the opening level (threshold - hysteresis).
    // Where both hold one value, a level well below or above both compares as the lowest or largest float
    // does: the logarithm is taken only near them.
    float quiet = 0.0f, loud = 0.0f;
    if (!envelopeOnly && levelBounds(data, a, b, quiet, loud))
    {
        Vec::decibelsOfMagnitudesBetween(xa, quiet, loud, levelA.data(), n);
        Vec::decibelsOfMagnitudesBetween(xb, quiet, loud, levelB.data(), n);
    }
    else
    {
        Vec::decibelsOfMagnitudes(xa, levelA.data(), n);
        Vec::decibelsOfMagnitudes(xb, levelB.data(), n);
    }
    State& stateA = states.at(a);
    State& stateB = states.at(b);
    const bool paired = !envelopeOnly && data.lookahead == 0 &&
                        takesOneLoop(data, stateA, levelA.data(), a, n) &&
                        takesOneLoop(data, stateB, levelB.data(), b, n);
    if (paired) aimAt(data.closedGain.value);
    if (!paired || !std::isfinite(aims[0]) || !std::isfinite(aims[1]) || !std::isfinite(stateA.gain) ||
        !std::isfinite(stateB.gain))
    {
        for (auto [x, c, level] : {std::tuple{xa, a, levelA.data()}, std::tuple{xb, b, levelB.data()}})
        {
            onBuffer(x);
            gateOnLevel(data, level, n, {c, c, false});
        }
        return;
    }

    // Both channels' states and ramps side by side, their increments as rampThroughStates makes them.
    WorkBuf<float> upA(this), downA(this);
    // Channel b's own increments, borrowed only where its times differ from a's.
    std::optional<WorkBuf<float>> upB, downB;
    float values[4] = {};
    const auto increments = [&](BlockParameterBase& time, unsigned long c, float* buffer, float& value)
    {
        if (const float* ms = time.channelData(c))
        {
            Vec::incrementsOfTimes(ms, sampleRate, buffer, n);
            return Vec::LaneSamples{buffer, 1};
        }
        getIncrementFor(time, &value, c, 1);
        return Vec::LaneSamples{&value, 0};
    };
    const auto setting = [](const BlockParameterBase& p, unsigned long c)
    {
        const float* samples = p.channelData(c);
        return samples != nullptr ? Vec::LaneSamples{samples, 1} : Vec::LaneSamples{&p.value, 0};
    };
    // Channel b's times alike with a's (one buffer, or buffers alike: one modulation for both) take a's
    // increments.
    const auto incrementsOfB = [&](BlockParameterBase& time, const Vec::LaneSamples& ofA, std::optional<WorkBuf<float>>& buffer,
                                   float& value)
    {
        const float* ms = time.channelData(b);
        const float* msA = time.channelData(a);
        const bool alike = ms != nullptr && msA != nullptr &&
                           (ms == msA || std::memcmp(ms, msA, n * sizeof(float)) == 0);
        if (alike) return ofA;
        if (ms == nullptr) return increments(time, b, nullptr, value);
        return increments(time, b, buffer.emplace(this).data(), value);
    };
    Vec::GateLane lanes[2];
    lanes[0] = {xa, levelA.data(), setting(data.threshold, a), setting(data.hysteresis, a),
                increments(data.attack, a, upA.data(), values[0]), increments(data.release, a, downA.data(), values[1])};
    lanes[1] = {xb, levelB.data(), setting(data.threshold, b), setting(data.hysteresis, b),
                incrementsOfB(data.attack, lanes[0].up, upB, values[2]),
                incrementsOfB(data.release, lanes[0].down, downB, values[3])};
    bool closed[2] = {stateA.closed, stateB.closed};
    float gain[2] = {stateA.gain, stateB.gain};
    Vec::gatePair(lanes, aims.data(), kZeroThreshold, closed, gain, n);
    stateA = {gain[0], closed[0]};
    stateB = {gain[1], closed[1]};
}

bool Gate::levelBounds(const GateData& data, unsigned long a, unsigned long b, float& quiet, float& loud)
{
    if (data.threshold.channelData(a) != nullptr || data.threshold.channelData(b) != nullptr ||
        data.hysteresis.channelData(a) != nullptr || data.hysteresis.channelData(b) != nullptr)
        return false;
    const float theta = data.threshold.value;
    const float opening = theta - data.hysteresis.value; // as the comparisons form it
    const float low = std::min(theta, opening), high = std::max(theta, opening);
    if (!(low > -600.0f && high < 600.0f)) return false; // NaN too: the magnitudes stay normal floats
    if (low != boundsLow || high != boundsHigh)
    {
        // 0.01 dB outside: the levels' own error (the logarithm's few ULP, times 20) is below 0.001 dB.
        boundsLow = low;
        boundsHigh = high;
        quietMagnitude = static_cast<float>(std::pow(10.0, (static_cast<double>(low) - 0.01) / 20.0));
        loudMagnitude = static_cast<float>(std::pow(10.0, (static_cast<double>(high) + 0.01) / 20.0));
    }
    quiet = quietMagnitude;
    loud = loudMagnitude;
    return true;
}

bool Gate::takesOneLoop(const GateData& data, const State& state, const float* level, unsigned long index,
                        unsigned long n) const
{
    if (data.closedGain.channelData(index) != nullptr) return false;
    return !holdsState(data, state, level, index, n);
}

bool Gate::holdsState(const GateData& data, const State& state, const float* level, unsigned long index,
                      unsigned long n) const
{
    // Settings that hold still and a level that never crosses them: the state holds (found with a scan for the
    // loudest or quietest level instead of the state loop).
    if (data.threshold.channelData(index) != nullptr || data.hysteresis.channelData(index) != nullptr ||
        data.closedGain.channelData(index) != nullptr)
        return false;
    const float theta = data.threshold.value;
    if (state.closed) return !(Vec::maxValue(level, n) > theta - data.hysteresis.value);
    return !(Vec::minValue(level, n) < theta);
}

void Gate::aimAt(float closedDb)
{
    // Converted again only for another closed gain.
    if (aimsKnown && std::bit_cast<std::uint32_t>(closedDb) == std::bit_cast<std::uint32_t>(aimsClosedDb)) return;
    aims = {0.0f, closedDb};
    Vec::scale(aims.data(), BlockValues::kDecibelsToExponent, aims.data(), 2);
    Vec::exp(aims.data(), aims.data(), 2);
    aimsClosedDb = closedDb;
    aimsKnown = true;
}

void Gate::gateOnLevel(GateData& data, const float* level, unsigned long n, Range<unsigned long> channels)
{
    const unsigned long index = channels.first;
    State& state = states.at(index);

    // Target: 0 dB while open, the closed gain while closed; a level exactly at the threshold keeps
    // the state. Parameters are read for the state's channel.
    WorkBuf<float> targetBuffer(this);
    float* target = targetBuffer.data();
    const float* threshold = data.threshold.channelData(index);
    const float* hysteresis = data.hysteresis.channelData(index);
    const float* closedGain = data.closedGain.channelData(index);
    if (closedGain == nullptr)
    {
        // A closed gain that holds: the state and the ramp in one loop over the two gains the state aims at,
        // each converted once as the block's conversion would convert it. Where the state holds over the
        // block (only here: a closed gain per sample never lets it), so may the gain.
        aimAt(data.closedGain.value);
        if (holdsState(data, state, level, index, n) && rampHolds(state.gain, aims[state.closed ? 1 : 0]))
        {
            playHeldGain(data, state.gain, n, channels);
            return;
        }
        rampThroughStates(data, state, level, aims[0], aims[1], target, index, n);
    }
    else
    {
        bool closed = state.closed;
        for (unsigned long k = 0; k < n; ++k)
        {
            const float theta = readAt(threshold, data.threshold.value, k);
            const float closedDb = readAt(closedGain, data.closedGain.value, k);
            if (closed)
            {
                if (level[k] > theta - readAt(hysteresis, data.hysteresis.value, k)) closed = false;
            }
            else if (level[k] < theta)
                closed = true;
            target[k] = closed ? closedDb : 0.0f;
        }
        state.closed = closed;
        Vec::scale(target, BlockValues::kDecibelsToExponent, target, n);
        Vec::exp(target, target, n);

        // Ramp: straight lines at the attack and release rates that land exactly on the target.
        WorkBuf<float> attackBuffer(this), releaseBuffer(this);
        float* up = attackBuffer.data();
        float* down = releaseBuffer.data();
        getIncrementFor(data.attack, up, index, n);
        getIncrementFor(data.release, down, index, n);
        float s = state.gain;
        for (unsigned long k = 0; k < n; ++k)
        {
            s = rampStep(s, target[k], up[k], down[k]);
            target[k] = s;
        }
        state.gain = s;
    }

    if (envelopeOnly)
    {
        for (unsigned long c : channels)
            Vec::copy(target, data.output.channelData(c), n);
        return;
    }
    delayByLookahead(data, n);
    for (unsigned long c : getDefaultChannelRange(data))
    {
        float* x = data.output.channelData(c);
        Vec::multiply(x, target, x, n);
    }
}
} // namespace Korvel::DSP
