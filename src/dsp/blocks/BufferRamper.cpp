#include "dsp/blocks/BufferRamper.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Korvel::DSP
{
namespace
{
// A ramp of t ms at this rate in whole samples. Negative, NaN or endless times must not reach the
// float-to-integer conversion, whose result would be undefined.
std::uint64_t rampSamples(float sampleRate, float t)
{
    const float s = sampleRate * 0.001f * t;
    if (!(s >= 1.0f)) return 0;
    if (s >= 1.0e18f) return static_cast<std::uint64_t>(1.0e18f);
    return static_cast<std::uint64_t>(s);
}

// A state that went non-finite (a NaN or infinite input) restarts at rest on the block's first input,
// so that one bad sample cannot poison the ramper for ever.
void resetIfNotFinite(BufferRamper::ChannelData& state, float firstInput, float firstTime)
{
    if (std::isfinite(state.value) && std::isfinite(state.step) && std::isfinite(state.smoothed)) return;
    state = {};
    if (std::isfinite(firstInput))
    {
        state.value = firstInput;
        state.smoothed = firstInput;
        state.lastTarget = firstInput;
        state.lastTime = firstTime;
    }
}

// The one-pole recurrence in place, y += rate * (x - y), from y; returns the last y. Two samples a turn,
// with y in a register throughout.
template <class Rate>
double smoothOnePole(float* x, unsigned long n, double y, const Rate& rateAt)
{
    unsigned long i = 0;
    for (; i + 2 <= n; i += 2)
    {
        y += rateAt(i) * (static_cast<double>(x[i]) - y);
        x[i] = static_cast<float>(y);
        y += rateAt(i + 1) * (static_cast<double>(x[i + 1]) - y);
        x[i + 1] = static_cast<float>(y);
    }
    if (i < n)
    {
        y += rateAt(i) * (static_cast<double>(x[i]) - y);
        x[i] = static_cast<float>(y);
    }
    return y;
}

// One pass without branches, which the compiler runs several samples at a time; NaN is not equal.
bool allEqual(const float* x, unsigned long n)
{
    const float first = x[0];
    unsigned differing = 0;
    for (unsigned long i = 1; i < n; ++i)
        differing |= static_cast<unsigned>(!(x[i] == first));
    return differing == 0;
}
} // namespace

void BufferRamper::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    channelData.resize(channels);
}

void BufferRamper::processBlock(BufferRamperData& data, unsigned long n, Range<unsigned long> channels)
{
    if (n == 0 || (rampMode != kLinear && rampMode != kExponential)) return;
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        ChannelData& state = channelData.at(c);
        const float* t = data.time.channelData(c);
        resetIfNotFinite(state, x[0], t != nullptr ? t[0] : data.time.value);
        if (rampMode == kLinear)
            processLinear(state, x, data.time, c, n);
        else
            processExponential(state, x, data.time, c, n);
    }
}

bool BufferRamper::channelsMatch(unsigned long a, unsigned long b) const
{
    const ChannelData& x = channelData.at(a);
    const ChannelData& y = channelData.at(b);
    const auto same = [](const auto& p, const auto& q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    return same(x.lastTime, y.lastTime) && x.samplesLeft == y.samplesLeft && same(x.step, y.step) &&
           same(x.lastTarget, y.lastTarget) && same(x.value, y.value) && same(x.smoothed, y.smoothed) &&
           x.heldStill == y.heldStill;
}

void BufferRamper::processLinear(ChannelData& state, float* x, const BlockParameterBase& time,
                                 unsigned long c, unsigned long n) const
{
    const float* times = time.channelData(c);
    // At rest on the last target, which the whole block holds at the same time: the block passes as it
    // is (a stepped value between its steps, most blocks).
    if (state.samplesLeft == 0 && times == nullptr && time.value == state.lastTime && x[0] == state.lastTarget &&
        allEqual(x, n))
    {
        state.value = x[n - 1];
        return;
    }
    for (unsigned long i = 0; i < n; ++i)
    {
        const float target = x[i];
        const float t = times != nullptr ? times[i] : time.value;
        if (target != state.lastTarget || t != state.lastTime)
        {
            state.samplesLeft = rampSamples(sampleRate, t);
            if (state.samplesLeft != 0)
                state.step = (state.value - target) / static_cast<float>(state.samplesLeft);
            state.lastTime = t;
            state.lastTarget = target;
        }
        if (state.samplesLeft > 0)
        {
            state.value -= state.step;
            --state.samplesLeft;
            x[i] = state.value;
        }
        else
        {
            state.value = target; // exact from the end of the ramp on
        }
    }
}

bool BufferRamper::processConstant(float value, BlockParameterBase& time, unsigned long c, unsigned long n)
{
    if (n == 0 || rampMode != kExponential || !std::isfinite(value)) return false;
    ChannelData& state = channelData.at(c);
    const float* t = time.channelData(c);
    resetIfNotFinite(state, value, t != nullptr ? t[0] : time.value);
    // processExponential's first two paths on a block of equal samples.
    if (!time.isSet || BlockValues::isZeroOverBlock(time, c, n))
    {
        state.heldStill = state.value == value && state.smoothed == static_cast<double>(value);
        state.value = value;
        state.smoothed = value;
        return true;
    }
    if (static_cast<float>(state.smoothed) == value)
    {
        state.heldStill = state.value == value;
        return true;
    }
    return false;
}

bool BufferRamper::advanceConstant(float value, BlockParameterBase& time, unsigned long c, unsigned long n)
{
    if (processConstant(value, time, c, n)) return true;
    // processConstant moved nothing but a state that was not finite, which processBlock resets the same way.
    if (n == 0 || rampMode != kExponential || !std::isfinite(value) || time.channelData(c) != nullptr) return false;
    ChannelData& state = channelData.at(c);
    state.heldStill = false;
    // smoothExponential's recurrence at one time, on an input that is the value throughout.
    float rate = 0.0f;
    getIncrementFor(time, &rate, c, 1);
    const double a = rate;
    const double x = value;
    double y = state.smoothed;
    unsigned long i = 0;
    for (; i + 4 <= n; i += 4)
    {
        y += a * (x - y);
        y += a * (x - y);
        y += a * (x - y);
        y += a * (x - y);
    }
    for (; i < n; ++i)
        y += a * (x - y);
    state.smoothed = y;
    state.value = static_cast<float>(y);
    return true;
}

bool BufferRamper::glidesOnConstant(float value, const BlockParameterBase& time, unsigned long c,
                                    unsigned long n) const
{
    if (n == 0 || rampMode != kExponential || !std::isfinite(value) || time.channelData(c) != nullptr ||
        !time.isSet || BlockValues::isZeroOverBlock(time, c, n))
        return false;
    // A state that is not finite is reset first (processConstant), one that rounds to the value passes it.
    const ChannelData& state = channelData.at(c);
    return std::isfinite(state.value) && std::isfinite(state.step) && std::isfinite(state.smoothed) &&
           static_cast<float>(state.smoothed) != value;
}

void BufferRamper::advanceGlidingPair(BufferRamper& a, float valueA, BlockParameterBase& timeA, unsigned long ca,
                                      BufferRamper& b, float valueB, BlockParameterBase& timeB, unsigned long cb,
                                      unsigned long n)
{
    float rateA = 0.0f, rateB = 0.0f;
    a.getIncrementFor(timeA, &rateA, ca, 1);
    b.getIncrementFor(timeB, &rateB, cb, 1);
    ChannelData& stateA = a.channelData.at(ca);
    ChannelData& stateB = b.channelData.at(cb);
    // advanceConstant's recurrence for each.
    const double ra = rateA, rb = rateB;
    const double xa = valueA, xb = valueB;
    double ya = stateA.smoothed, yb = stateB.smoothed;
    for (unsigned long i = 0; i < n; ++i)
    {
        ya += ra * (xa - ya);
        yb += rb * (xb - yb);
    }
    stateA.heldStill = false;
    stateA.smoothed = ya;
    stateA.value = static_cast<float>(ya);
    stateB.heldStill = false;
    stateB.smoothed = yb;
    stateB.value = static_cast<float>(yb);
}

bool BufferRamper::advanceConstantPairInChunks(BufferRamper& a, float valueA, BlockParameterBase& timeA,
                                               unsigned long ca, BufferRamper& b, float valueB,
                                               BlockParameterBase& timeB, unsigned long cb, unsigned long n,
                                               unsigned long chunk)
{
    // Where advanceConstant takes every chunk (its answer depends on nothing a chunk changes).
    const auto takes = [](const BufferRamper& r, float value, const BlockParameterBase& time, unsigned long c)
    { return r.rampMode == kExponential && std::isfinite(value) && time.channelData(c) == nullptr; };
    if (n == 0 || chunk == 0 || (&a == &b && ca == cb) || !takes(a, valueA, timeA, ca) ||
        !takes(b, valueB, timeB, cb))
        return false;
    for (unsigned long p = 0; p < n; p += chunk)
    {
        const unsigned long m = std::min(chunk, n - p);
        if (a.glidesOnConstant(valueA, timeA, ca, m) && b.glidesOnConstant(valueB, timeB, cb, m))
        {
            advanceGlidingPair(a, valueA, timeA, ca, b, valueB, timeB, cb, m);
            continue;
        }
        a.advanceConstant(valueA, timeA, ca, m);
        b.advanceConstant(valueB, timeB, cb, m);
    }
    return true;
}

bool BufferRamper::holdAt(float value, const BlockParameterBase& time, unsigned long c)
{
    if (rampMode != kExponential || !std::isfinite(value) || time.channelData(c) != nullptr) return false;
    ChannelData& state = channelData.at(c);
    if (!std::isfinite(state.step) || state.value != value) return false;
    // processExponential's two passing paths: bypassed, the state becomes the value (a change unless
    // it is the value exactly); otherwise the state has arrived where it rounds to the value.
    const bool bypassed = !time.isSet || time.value == 0.0f;
    if (bypassed ? state.smoothed != static_cast<double>(value) : static_cast<float>(state.smoothed) != value)
        return false;
    state.heldStill = true;
    return true;
}

bool BufferRamper::passesExponential(ChannelData& state, float* x, BlockParameterBase& time, unsigned long c,
                                     unsigned long n)
{
    // Bypassed: the output is the input, but the state follows it so that smoothing switched back on
    // starts from where the signal is, not from a stale value.
    state.heldStill = false;
    if (!time.isSet || BlockValues::isZeroOverBlock(time, c, n))
    {
        state.heldStill =
            state.value == x[n - 1] && state.smoothed == static_cast<double>(x[n - 1]) && allEqual(x, n);
        state.value = x[n - 1];
        state.smoothed = state.value;
        return true;
    }

    // Settled on a constant input: the block is left bit-exact. Settled means arrived: a state merely
    // close to the input would jump the rest of the way (at a one-second delay a relative 1e-4 is
    // almost five samples).
    if (static_cast<float>(state.smoothed) == x[0] && allEqual(x, n))
    {
        state.heldStill = state.value == x[0];
        return true;
    }
    return false;
}

void BufferRamper::processPair(BufferRamper& a, BufferRamperData& dataA, unsigned long ca, BufferRamper& b,
                               BufferRamperData& dataB, unsigned long cb, unsigned long n)
{
    float* xa = dataA.bus.channelData(ca);
    float* xb = dataB.bus.channelData(cb);
    if (n == 0 || &a == &b || a.rampMode != kExponential || b.rampMode != kExponential || xa == nullptr ||
        xb == nullptr || xa == xb)
    {
        a.processBlock(dataA, n, {ca, ca});
        b.processBlock(dataB, n, {cb, cb});
        return;
    }
    ChannelData& stateA = a.channelData.at(ca);
    ChannelData& stateB = b.channelData.at(cb);
    const float* ta = dataA.time.channelData(ca);
    const float* tb = dataB.time.channelData(cb);
    resetIfNotFinite(stateA, xa[0], ta != nullptr ? ta[0] : dataA.time.value);
    resetIfNotFinite(stateB, xb[0], tb != nullptr ? tb[0] : dataB.time.value);
    const bool passedA = a.passesExponential(stateA, xa, dataA.time, ca, n);
    const bool passedB = b.passesExponential(stateB, xb, dataB.time, cb, n);
    if (passedA || passedB || ta != nullptr || tb != nullptr)
    {
        if (!passedA) a.smoothExponential(stateA, xa, dataA.time, ca, n);
        if (!passedB) b.smoothExponential(stateB, xb, dataB.time, cb, n);
        return;
    }
    // Both recurrences side by side, each as smoothOnePole runs it: neither waits on the other's samples.
    float rates[2] = {0.0f, 0.0f};
    a.getIncrementFor(dataA.time, &rates[0], ca, 1);
    b.getIncrementFor(dataB.time, &rates[1], cb, 1);
    const double pairRates[2] = {rates[0], rates[1]};
    double smoothed[2] = {stateA.smoothed, stateB.smoothed};
    Vec::smoothOnePolePair(xa, xb, pairRates, smoothed, n);
    stateA.smoothed = smoothed[0];
    stateA.value = static_cast<float>(smoothed[0]);
    stateB.smoothed = smoothed[1];
    stateB.value = static_cast<float>(smoothed[1]);
}

void BufferRamper::processExponential(ChannelData& state, float* x, BlockParameterBase& time, unsigned long c,
                                      unsigned long n)
{
    if (!passesExponential(state, x, time, c, n)) smoothExponential(state, x, time, c, n);
}

void BufferRamper::smoothExponential(ChannelData& state, float* x, BlockParameterBase& time, unsigned long c,
                                     unsigned long n)
{
    // The state runs in double: in float the step (x - y) * alpha falls below half a float step of y
    // long before y arrives, and a slow smoother stopped short for good (a read head's delay by up to
    // hundreds of samples). The form y += alpha * (x - y) has x itself as its fixed point.
    double y = state.smoothed;
    if (time.channelData(c) == nullptr)
    {
        // One time for the block: its rate in a register rather than a buffer of copies.
        float rate = 0.0f;
        getIncrementFor(time, &rate, c, 1);
        const double a = rate;
        y = smoothOnePole(x, n, y, [a](unsigned long) { return a; });
    }
    else
    {
        WorkBuf<float> alpha(this);
        getIncrementFor(time, alpha.data(), c, n);
        const float* a = alpha.data();
        y = smoothOnePole(x, n, y, [a](unsigned long i) { return static_cast<double>(a[i]); });
    }
    state.smoothed = y;
    state.value = static_cast<float>(y);
}
} // namespace Korvel::DSP
