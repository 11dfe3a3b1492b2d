#pragma once

#include <cstddef>

// Our vector layer: every piece of sample arithmetic on the DSP side goes through these routines.
// Each routine is defined by the result it documents. All arrays are contiguous with unit stride;
// `out` may alias an input (in-place use is common) unless a routine says otherwise.
// None of them allocates, so all of them may run on the audio thread.
//
// Built on Google Highway with runtime dispatch: one binary, the widest instruction set the machine has
// (SSE4, AVX2, AVX-512). dsp/vector/VecReference.h holds the same routines as scalar loops over libm.
// Arithmetic, comparisons, rounding and table reads give the reference's results to the bit on every
// instruction set (no fused multiply-adds). The functions (cos, sin, exp, log, log10, pow, tanh) are
// polynomial approximations within a few ULP of libm (tests/dsp/vector/VecMathTest.cpp states the bound
// of each); inputs outside their ranges (cos and sin beyond +-39000, results that are not normal floats,
// NaN) take libm's path and give libm's result.
namespace Korvel::DSP::Vec
{
using Size = std::size_t;

// ---- fill, clear, ramp, convert ----
void clear(float* out, Size n);                          // out[i] = 0
void clear(double* out, Size n);                         // out[i] = 0
void fill(float* out, float value, Size n);              // out[i] = value
void fill(double* out, double value, Size n);            // out[i] = value
void ramp(float* out, float start, float step, Size n);  // out[i] = start + i * step
void copy(const float* in, float* out, Size n);          // out[i] = in[i] (in and out may overlap)
void floatToDouble(const float* in, double* out, Size n);
void doubleToFloat(const double* in, float* out, Size n);

// ---- element-wise, two vectors ----
void add(const float* a, const float* b, float* out, Size n);          // a + b
void add(const double* a, const double* b, double* out, Size n);       // a + b
// add on two channels in one call: out0 = a0 + b0, then out1 = a1 + b1, to the bit as the two adds in turn
// (an output may be any of the inputs, of its channel or the other's, as long as buffers that are not the
// same are apart).
void addPair(const float* a0, const float* b0, float* out0, const float* a1, const float* b1, float* out1, Size n);
void subtract(const float* a, const float* b, float* out, Size n);     // a - b
void multiply(const float* a, const float* b, float* out, Size n);     // a * b
void multiply(const double* a, const double* b, double* out, Size n);  // a * b
void divide(const float* a, const float* b, float* out, Size n);       // a / b
void divide(const double* a, const double* b, double* out, Size n);    // a / b
void multiplyAdd(const float* a, const float* b, const float* c, float* out, Size n);  // a * b + c
void maximum(const float* a, const float* b, float* out, Size n);                      // max(a, b)
void minimum(const float* a, const float* b, float* out, Size n);                      // min(a, b)

// ---- element-wise with scalars ----
void scale(const float* a, float s, float* out, Size n);                          // a * s
void scale(const double* a, double s, double* out, Size n);                       // a * s
void offset(const float* a, float s, float* out, Size n);                         // a + s
void offset(const double* a, double s, double* out, Size n);                      // a + s
void scaleAdd(const float* a, float s, const float* c, float* out, Size n);       // a * s + c
void scaleAddScaled(const float* a, float s, const float* b, float t, float* out, Size n); // a * s + b * t
// scaleAddScaled on two channels in one call, to the bit as the two in turn (buffers as addPair takes them).
void scaleAddScaledPair(const float* a0, float s0, const float* b0, float t0, float* out0, const float* a1,
                        float s1, const float* b1, float t1, float* out1, Size n);
void scaleOffset(const float* a, float s, float o, float* out, Size n);           // a * s + o
void divideByScalar(const float* a, float s, float* out, Size n);                 // a / s
void scalarDivideBy(float s, const float* a, float* out, Size n);                 // s / a
void abs(const float* a, float* out, Size n);                                     // |a|
// The larger magnitude of two channels, as abs of each then maximum(|a|, |b|) give it (NaN included).
void peakOfTwo(const float* a, const float* b, float* out, Size n);
void fractionalPart(const float* a, float* out, Size n);  // a - trunc(a): keeps the sign of a
void clip(const float* a, float low, float high, float* out, Size n);  // low <= out <= high; NaN -> low
void zeroNonFinite(const float* a, float* out, Size n);  // a, or 0 where a is NaN or infinite
void offsetScale(const float* a, float o, float s, float* out, Size n);            // (a + o) * s
void offsetMultiply(const float* a, float o, const float* b, float* out, Size n);  // (a + o) * b
// out = value when a >= threshold, else -value (a sign-of-threshold test, not a clip).
void thresholdSign(const float* a, float threshold, float value, float* out, Size n);

// ---- shapes and ranges ----
// Sigmoid of amount c (-1 < c < 1) over -1 .. 1: out = a * (c + 1) / ((2 |a| - 1) * c + 1), in that order.
void sigmoid(const float* a, float c, float* out, Size n);
void sigmoid(const float* a, const float* c, float* out, Size n);  // c per element
// A value moved within its range by a depth in 0 .. 1 units, held there and mapped back:
// out = clip(clip(a * toRatioScale + toRatioOffset + b, 0, 1) * toValueScale + toValueOffset, low, high).
struct RangeMap
{
    float toRatioScale = 1.0f;
    float toRatioOffset = 0.0f;
    float toValueScale = 1.0f;
    float toValueOffset = 0.0f;
    float low = 0.0f;
    float high = 1.0f;
};
void moveInRange(const float* a, const float* b, const RangeMap& map, float* out, Size n);
void moveInRange(float a, const float* b, const RangeMap& map, float* out, Size n);  // one value a

// ---- reductions and searches ----
float maxValue(const float* a, Size n);  // largest element; lowest float for n = 0
float minValue(const float* a, Size n);  // smallest element; largest float for n = 0
// Largest element and the index of its first occurrence; {lowest float, 0} for n = 0.
void maxValueAndIndex(const float* a, Size n, float& value, Size& index);
// Finds the first `maxCount` zero crossings (a change of sign bit between a[i - 1] and a[i]).
// `count` is how many were found, `lastIndex` the index i of the last one found (0 when none).
void zeroCrossings(const float* a, Size n, Size maxCount, Size& lastIndex, Size& count);
// Running sum as vDSP_vrsum: out[0] = 0, out[m] = out[m - 1] + s * a[m]; a[0] is not used.
void runningSum(const float* a, float s, float* out, Size n);

// ---- table lookup ----
// p = a[i] * scale + offset; out[i] = table[0] for p <= 0 or NaN, table[size - 1] for p >= size - 1,
// else linear interpolation between table[trunc(p)] and the next entry.
void tableLookupInterpolated(const float* a, float scale, float offset, const float* table, Size tableSize,
                             float* out, Size n);
// Four-point cubic interpolation at one fraction over consecutive points: out[i] lies between
// newest[i - 1] (f = 0) and newest[i - 2] (f = 1), from the taps a = t(i), b = t(i - 1), c = t(i - 2),
// d = t(i - 3), each read as a linear table read at a whole position reads it, t(j) = p[j] + 0 (p[j + 1] - p[j]):
// with g = c - b and w = f * -0.1666667 + 0.1666667,
// out[i] = (g - w ((g * -3 + (d - a)) f + (b * -3 + (a * 2 + d)))) f + b, rounded step by step.
// Reads newest[-3] .. newest[n]; `out` must not overlap them.
void cubicRun(const float* newest, float f, float* out, Size n);
// cubicRun on two runs in one call, to the bit as the two in turn; neither output may overlap either run's
// taps.
void cubicRunPair(const float* newest0, float f0, float* out0, const float* newest1, float f1, float* out1,
                  Size n);

// ---- delay reads ----
// A read head over a circular table moving one entry per sample (the table as a delay store lays it out:
// `guard` entries in front that repeat the last ones of the circular area, `wrap` entries long). Sample i
// reads x = delay[i] held in low .. high (NaN -> low) back from its own position: the read position is
// p = (x' + (spare - i)) * -1 + position, plus wrap where p < guard, rounded step by step, where x' is x
// (linear) or its whole part (cubic).
struct CircularRead
{
    float low = 0.0f;
    float high = 0.0f;
    float spare = 0.0f;
    float position = 0.0f;
    float wrap = 0.0f;
    float guard = 0.0f;
};
// out[i] = the table read at p as tableLookupInterpolated reads it (scale 1, offset 0).
void linearRead(const float* delay, const CircularRead& read, const float* table, Size tableSize, float* out,
                Size n);
// Four-point cubic reads with fraction f = x - whole(x) (whole by truncation): the taps a, b, c, d are the
// table read as tableLookupInterpolated reads it at p, p + -1, p + -1 + -1 and one further, each a float
// add of -1, and out[i] combines them as cubicRun does with f. `out` must not overlap the table.
void cubicRead(const float* delay, const CircularRead& read, const float* table, Size tableSize, float* out,
               Size n);
// Two one-pole smoothers side by side, in double: per sample y += rate * (x - y) on each channel, from
// states[0] over a and states[1] over b, and the sample becomes float(y); states carries y in and out. The
// channels run apart (each as the reference's loop runs it alone); a and b must not overlap.
void smoothOnePolePair(float* a, float* b, const double rates[2], double states[2], Size n);

// ---- filters and windows ----
// Two-pole two-zero section over n new samples. `in` and `out` hold n + 2 elements; the first two of
// each are the history (x[-2], x[-1]) and (y[-2], y[-1]). coefficients = {b0, b1, b2, a1, a2}:
// out[k] = b0 in[k] + b1 in[k-1] + b2 in[k-2] - a1 out[k-1] - a2 out[k-2], for k = 2 .. n + 1.
void biquad(const float* in, float* out, const float coefficients[5], Size n);
void biquad(const double* in, double* out, const double coefficients[5], Size n);
// Two sections in series on two channels at once, in double precision with the signal rounded to float
// after each section: for channel c (x = a for c = 0, b for c = 1) and section s,
// v = float(section 0 of x[k]), x[k] = float(section 1 of v), each section as biquad computes it, in its
// order. coefficients[(5 s + j) * 2 + c] is coefficient j ({b0, b1, b2, a1, a2}) of section s on channel c;
// history[(4 s + j) * 2 + c] holds {x[-2], x[-1], y[-2], y[-1]} of section s on channel c, and is left as
// the next call needs it. The two channels' results are those of running each alone, to the bit.
void biquadPairStereo(float* a, float* b, const double coefficients[20], double history[16], Size n);
// biquadPairStereo, then each history entry as the filters keep it between sub-blocks: rounded to float,
// and 0 unless its magnitude lies strictly between 1e-15 and 1e15 (so NaN becomes 0).
void biquadPairStereoKept(float* a, float* b, const double coefficients[20], double history[16], Size n);
// biquadPairStereoKept, each output sample then clipped to [low, high] as clip does it (NaN becomes low).
void biquadPairStereoKeptClipped(float* a, float* b, const double coefficients[20], double history[16],
                                 float low, float high, Size n);
// One section on two channels, each as biquadCascade runs it alone in double (section 0 of two lanes: the same
// coefficient and history layout), then each history entry kept as biquadPairStereoKept keeps it. a and b must
// not overlap.
void biquadStereoKept(float* a, float* b, const double coefficients[10], double history[8], Size n);
// biquadStereoKept, then each output sample as clipScaleOffset(x, low, high, s, o) makes it, to the bit; the
// histories are those of biquadStereoKept. a and b must not overlap.
void biquadStereoKeptClipScaleOffset(float* a, float* b, const double coefficients[10], double history[8], float low,
                                     float high, float s, float o, Size n);
// Sections in series on `lanes` channels, each channel as if alone: for channel c and each sample k,
// channels[c][k] = float(section S - 1 of ... section 0 of channels[c][k]), each section as biquad computes it
// in its order and precision, with no rounding between sections. coefficients[(5 s + j) * lanes + c] is
// coefficient j ({b0, b1, b2, a1, a2}) of section s on channel c; history[(4 s + j) * lanes + c] holds
// {x[-2], x[-1], y[-2], y[-1]} of section s on channel c, and is left as the next call needs it. Channels that
// share samples run one after the other.
void biquadCascade(float* const* channels, Size lanes, const double* coefficients, double* history, Size sections,
                   Size n);
void biquadCascade(float* const* channels, Size lanes, const float* coefficients, float* history, Size sections,
                   Size n);
// FIR filter with decimation: out[k] = sum_{p < taps} in[k * decimation + p] * filter[p], k < n.
// `in` must hold (n - 1) * decimation + taps elements. `out` must not alias `in`.
void firDecimate(const float* in, Size decimation, const float* filter, Size taps, float* out, Size n);
// Sliding-window maximum: out[k] = max(in[k .. k + window - 1]), k < n. `in` holds n + window - 1.
void slidingWindowMaximum(const float* in, float* out, Size n, Size window);
// Hann window of n taps: 0.5 (1 - cos(2 pi k / n)), or 0.8165 (1 - cos(2 pi k / n)) when normalised.
void hannWindow(float* out, Size n, bool normalised);

// ---- spectrum ----
// out[k] = re[k]^2 + im[k]^2
void squaredMagnitudes(const float* re, const float* im, float* out, Size n);

// ---- element-wise functions ----
void cos(const float* a, float* out, Size n);
void sin(const float* a, float* out, Size n);
void exp(const float* a, float* out, Size n);
void log(const float* a, float* out, Size n);
void log10(const float* a, float* out, Size n);
void pow(const float* base, const float* exponent, float* out, Size n);  // base ^ exponent
void powScalarExponent(const float* base, float exponent, float* out, Size n);
void tanh(const float* a, float* out, Size n);
void truncate(const float* a, float* out, Size n);         // toward zero
void roundToNearest(const float* a, float* out, Size n);   // halves away from zero
void cos(const double* a, double* out, Size n);
void sin(const double* a, double* out, Size n);
void sqrt(const double* a, double* out, Size n);

// ---- scalars ----
float exp10(float x);
double exp10(double x);

// ---- loop effects ----
// Two read heads half a cycle apart on a ramp of phase (the granular pitch shifter's): with p = start + i * step
// (as ramp forms it), wrap(x) = frac(frac(x) + 1), a = wrap(p) and b = wrap(a + 0.5):
// delayA = a * g, delayB = b * g, windowA = cos((a + -0.5) * halfTurn), windowB = cos((b + -0.5) * halfTurn),
// g being grain[i], or grainValue where grain is null. Each step rounds as its own routine above rounds it, so
// the results are those of the routines run one after the other. The four outputs must not overlap.
void grainHeads(float start, float step, const float* grain, float grainValue, float halfTurn, float* delayA,
                float* delayB, float* windowA, float* windowB, Size n);
// Peaks in dB: clip(log10(a) * 20, lowest float, largest float), as log10, scale and clip in turn (0 and NaN
// come out as the lowest float).
void decibelsOfPeaks(const float* a, float* out, Size n);
// Magnitudes in dB: decibelsOfPeaks of |a|, as abs and decibelsOfPeaks in turn.
void decibelsOfMagnitudes(const float* a, float* out, Size n);
// Per-sample steps of a ramp that takes `ms` milliseconds from 0 to 1 at `rate`:
// clip(1000 / (clip(ms, 0.01, largest float) * rate), 0, 1), as clip, scale, scalarDivideBy and clip in turn.
void incrementsOfTimes(const float* ms, float rate, float* out, Size n);
// The tanh shaper: tanh(a * k) / normaliser, as scale, tanh and divideByScalar in turn.
void tanhDrive(const float* a, float k, float normaliser, float* out, Size n);
// With a drive per element: k = drive * 10 + 0.5, out = tanh(a * k) / tanh(k), each step as its routine.
void tanhDrive(const float* a, const float* drive, float* out, Size n);
// a * b + c * d and a * b - c * d, each product rounded, then the sum or difference.
void multiplyAddMultiplied(const float* a, const float* b, const float* c, const float* d, float* out, Size n);
void multiplySubtractMultiplied(const float* a, const float* b, const float* c, const float* d, float* out, Size n);

// ---- level checks ----
// Whether some |a[i]| is not at most `bound`: above it, or NaN. False for n = 0.
bool anyMagnitudeAbove(const float* a, float bound, Size n);
// anyMagnitudeAbove(a, bound, n) || anyMagnitudeAbove(b, bound, n), in one pass over both.
bool anyMagnitudeAbovePair(const float* a, const float* b, float bound, Size n);
// addPair(a0, b0, out0, a1, b1, out1, k) for the first k samples, k found as it goes: n when no |a0[i]| or
// |a1[i]| is above `bound` (nor NaN), otherwise at most the first i where one is (a whole vector's step
// short of it, or 0 for a bound below the smallest normal float). Samples from k on are not written. The
// a runs are apart from both outputs; otherwise as addPair.
Size addPairWhileAtMost(const float* a0, const float* b0, float* out0, const float* a1, const float* b1, float* out1,
                        float bound, Size n);
// Whether every a[i] is +0, all its bits clear (-0 is not). True for n = 0.
bool allPositiveZero(const float* a, Size n);
// allPositiveZero(a, n) && allPositiveZero(b, n), in one pass over both.
bool allPositiveZeroPair(const float* a, const float* b, Size n);

// ---- modulation sources ----
// The phases of a ramp at per-sample frequencies f (Hz, `perHertz` = 1 / sample rate) from `start`, as
// runningSum(f, perHertz), then + f[i] * -perHertz, + f[0] * perHertz and + start computed them, each
// pass rounding on its own: out[i] = start + f[0] p + ... + f[i - 1] p for the exact sums. `out` may be f.
void phaseRamp(const float* f, float perHertz, float start, float* out, Size n);

// ---- modulation routes ----
// A route's depth added in its destination's range: with d = ((src + bias) * amount) * multiplier, each
// step rounded, out = moveInRange(a, d) as above. `out` may alias `a`, not `src` or `amount`.
struct Depth
{
    float bias = 0.0f;
    float amount = 1.0f;
    float multiplier = 1.0f;
};
void moveInRangeByDepth(float a, const float* src, const Depth& depth, const RangeMap& map, float* out, Size n);
void moveInRangeByDepth(const float* a, const float* src, const Depth& depth, const RangeMap& map, float* out,
                        Size n);
// The same with an amount per element (depth.amount is not used).
void moveInRangeByDepth(float a, const float* src, const float* amount, const Depth& depth, const RangeMap& map,
                        float* out, Size n);
void moveInRangeByDepth(const float* a, const float* src, const float* amount, const Depth& depth,
                        const RangeMap& map, float* out, Size n);
// A curved route: d = ((sigmoid((src + bias) * widen, c) * narrow) * amount) * multiplier, each step rounded,
// the sigmoid as above with c = curve, or curves[i] where given, the amount amounts[i] where given; then
// out = moveInRange(a, d). `out` may alias `a` only.
struct CurvedDepth
{
    Depth depth;
    float widen = 1.0f;
    float narrow = 1.0f;
    float curve = 0.0f;
    const float* curves = nullptr;
    const float* amounts = nullptr;
};
void moveInRangeByCurvedDepth(float a, const float* src, const CurvedDepth& depth, const RangeMap& map, float* out,
                              Size n);
void moveInRangeByCurvedDepth(const float* a, const float* src, const CurvedDepth& depth, const RangeMap& map,
                              float* out, Size n);
// Any route above in one call, to the bit of the one it names: curved as moveInRangeByCurvedDepth, otherwise as
// moveInRangeByDepth with depth.amounts (where given) as the amount per element, the curve's fields unread; from
// the elements of `a`, or from the one value `base` where `a` is null.
void moveInRangeByRouteDepth(const float* a, float base, const float* src, const CurvedDepth& depth, bool curved,
                             const RangeMap& map, float* out, Size n);

// ---- shifter carriers ----
// Two carriers a quarter period apart from one unwrapped ramp of phases p (cycles): with frac(x) = x - trunc(x),
// cosine = cos(frac(p) * turn) and sine = cos(frac(p + -0.25) * turn), each step rounded as fractionalPart,
// offset, scale and cos round it, so the results are those of the routines run one after the other (cos(2 pi
// (p - 1/4)) = sin(2 pi p) for turn = 2 pi). `cosine` may be p; `sine` overlaps neither.
void quadratureCarriers(const float* p, float turn, float* cosine, float* sine, Size n);

// ---- gate ----
// One setting of a gate lane: samples[k], or with stride 0 the one value samples[0].
struct LaneSamples
{
    const float* samples = nullptr;
    Size stride = 0;
};
// A channel of the gate: its audio x, gated in place, its level in dB (not overlapping x) and its settings.
struct GateLane
{
    float* x = nullptr;
    const float* level = nullptr;
    LaneSamples threshold, hysteresis, up, down;
};
// The gate's open/closed state and gain ramp on two channels at once, each as if alone: for lane l and sample k,
// with theta the threshold, the state c (1 closed) turns to 0 where level > theta - hysteresis and to 1 where
// level < theta; with d = gains[c] - s and w = -down, m = d < w ? w : d and s = s + (m < up ? m : up); s becomes
// +0 where |s| <= zeroThreshold; x[k] = x[k] * s. closed[l] and gain[l] carry each lane's state in and out.
// The gains and the gain must be finite and the steps neither negative nor NaN; the two x must not overlap.
void gatePair(const GateLane lanes[2], const float gains[2], float zeroThreshold, bool closed[2], float gain[2],
              Size n);

// ---- limiter ----
// A linked peak limiter without look-ahead, in place over up to kMaxLimiterChannels channels, each step rounded as
// the routines it replaces (abs, maximum, decibelsOfPeaks, scaleOffset, clip, the release, scale, exp, multiply,
// clip) round it. Per sample: the peak p is the first channel's |x|, then maximum(p, |x|) of each next one; the
// reduction r = clip(decibelsOfPeaks(p) * -1 + threshold, lowest float, 0); the gain follows a deeper reduction at
// once and glides back otherwise: g = r where r <= g (or g is NaN), else g = g + (r - g) * increment, from
// `state`; then every channel's x = clip(x * exp(g * 0.115129254758358), -ceiling, ceiling). Returns the last g
// (`state` for no channels; more than kMaxLimiterChannels take the reference's loop).
// `quiet` is a level whose decibels lie clearly below the threshold (at most 10^(threshold / 20) (1 - 2^-10) and
// a normal float; anything lower, or -1, only gives up the shortcut): a run of peaks no louder takes r = 0 without
// a log, which is what the log gives it.
constexpr Size kMaxLimiterChannels = 8;
// limitGrouped's glide for one increment c, with q = 1 - c in double: q^1 .. q^4, and q^1 .. q^16 less 1
// (each power the one before times q; the differences rounded once to float), q^16 and q^16 - 1. Made once
// per increment by its owner instead of every call.
struct LimiterGlide
{
    static constexpr Size kLength = 16;
    LimiterGlide() = default;
    explicit LimiterGlide(float c);
    float increment = 0.0f; // the c it was made for
    double power[4];
    float lessOne[kLength];
    double whole;
    double wholeLessOne;
};
struct LimiterStep
{
    float threshold = 0.0f;
    float quiet = -1.0f;
    float increment = 1.0f;
    float ceiling = 1.0f;
    // LimiterGlide(increment), where the caller keeps one; made in the call where it is null or made for
    // another increment.
    const LimiterGlide* glide = nullptr;
};
float limit(float* const* channels, Size count, const LimiterStep& step, float state, Size n);
// limit with the glide back in closed form where it has nothing but 0 dB to glide to, and the gain factors of
// small gains from a short series, so that a long release costs neither a chain of dependent steps per sample
// nor an exponential per vector. The samples go in groups of four from the first (the last n % 4 alone). A
// group whose four reductions are all 0, entered with a finite g < 0 or right after another such group, glides as
// g_k = float(G q^k) for k = 1..4, with q = 1 - increment and q^k products in double, G being g (right after
// another such group, that group's G q^4 in double); every other group glides step by step as in limit. The factor is
// 1 + x (1 + x (1/2 + x (1/6 + x / 24))) in float, each product and sum rounded, for |x| <= 2^-5 (x = g *
// 0.115129254758358; within an ULP of e^x) and exp(x) otherwise. Attack, ceiling and the clip are limit's.
// Before that, where a group of sixteen from the first sample (i a multiple of 16) has every peak at most `quiet` and
// is entered as a closed group would be, with G as above (in double) and a = G * double(0.115129254758358f) and
// t = a (q^16 - 1) (q^l the products in double, each the one before times q) and |t| <= 2^-7, its factors are
// float(S) * ((y * 0.5 + 1) * y + 1) in float, y = float(a) * float(q^l - 1) for l = 1..16; S is std::exp(a) for
// the first of consecutive such groups, then the S before times (((t / 24 + 1/6) t + 1/2) t + 1) t + 1 of the group
// before (double). Such a group leaves G q^16 (in double) to the next as a closed group of four does, and g = float(that).
// Differs from limit only by the rounding of a glide that limit rounds at every step (LimiterTest bounds it).
// `carried` (optional) keeps the glide where a call ends: a run gliding in closed form (its gain in double)
// and whether its last group was a quiet sixteen (with the factor the next such group starts from). A call
// handed one that a call of a multiple of sixteen samples left, and the g that call returned, at the same
// increment, goes on as one call over both would have (no exponential to start again from); anything else
// starts afresh, as without one.
struct LimiterRun
{
    double run = 0.0;
    double start = 1.0;
    float increment = 0.0f;
    bool inRun = false;
    bool chained = false;
    bool held = false; // left by a call that can be gone on with
};
float limitGrouped(float* const* channels, Size count, const LimiterStep& step, float state, Size n,
                   LimiterRun* carried = nullptr);
// limitGrouped's glide over a stereo pair's quiet groups of sixteen, with the sum of a mix in the same pass: from
// the first sample, each whole group of sixteen whose every magnitude is at most `quiet` (no NaN) and that
// limitGrouped (handed `state` and `carried`) would glide as a quiet sixteen goes out as out = limited wet + dry,
// each rounded as limitGrouped and add round them (with `keepWet` the limited wet also goes back into wet). Stops
// at the first group it would take otherwise (a louder sample, a NaN, a glide too coarse for a sixteen, a part
// group) and returns the samples done, a multiple of
// sixteen; `state` and `carried` are then what limitGrouped leaves after as many samples, so that limitGrouped
// over the rest, handed them, plays what one call over the block plays. Takes nothing where the ceiling could
// clip a limited sample (a quiet level close to it, a glide that grows): the caller's passes do.
Size limitGroupedAddPair(float* wet0, const float* dry0, float* out0, float* wet1, const float* dry1, float* out1,
                         const LimiterStep& step, float& state, Size n, LimiterRun& carried, bool keepWet);

// ---- modulation ----
// out = a * a * a in double, rounded to float once: the correctly rounded cube but in rare ties of the two
// roundings (pow(a, 3) goes through a logarithm and an exponential, and is off by an ULP more often).
void cube(const float* a, float* out, Size n);
// out = a * sqrt(a) in double, rounded to float once (NaN for a < 0), likewise.
void powThreeHalves(const float* a, float* out, Size n);

// ---- drive ----
// tanhDrive with a drive per element that also hands out its normalisers tanh(drive * 10 + 0.5), for another
// channel driven alike. `out` may be `a`; `normalisers` overlaps nothing.
void tanhDrive(const float* a, const float* drive, float* out, float* normalisers, Size n);
// The same with the normalisers given: k = drive * 10 + 0.5, out = tanh(a * k) / normalisers, each step as its
// routine. `out` may be `a`.
void tanhDriveNormalised(const float* a, const float* drive, const float* normalisers, float* out, Size n);
// tanhDrive with the drive made from a level per element: drive = level * scale, then k = drive * 10 + 0.5 and
// out = tanh(a * k) / tanh(k), each step as its routine (scale, then tanhDrive per element). `out` may be `a`.
void tanhDriveOfLevels(const float* a, const float* level, float scale, float* out, Size n);
// ---- modulator sources ----
// An envelope follower's one-pole smoothing in place, from s = state: per sample, with x = e[k] clipped to
// [0, largest float] as clip does it (NaN becomes 0), d = x - s, s = s + d * (d > 0 ? rise : fall), then s =
// +0 where |s| <= zeroThreshold, and e[k] = s. The rates are read at rise[k * riseStride] and fall[k *
// fallStride] (a stride of 0: one value). Returns the last s (state for n = 0).
float followEnvelope(float* e, const float* rise, Size riseStride, const float* fall, Size fallStride,
                     float zeroThreshold, float state, Size n);
// The state and the ramp of gatePair on one lane, the gain written to out[k] instead of multiplying audio: with
// theta the threshold, the state c (1 closed) turns to 0 where level > theta - hysteresis and to 1 where
// level < theta; with d = gains[c] - s and w = -down, m = d < w ? w : d and s = s + (m < up ? m : up); s becomes
// +0 where |s| <= zeroThreshold (or is NaN); out[k] = s. closed and gain carry the state in and out. `out` may be
// `level`.
void gateRamp(const float* level, const LaneSamples& threshold, const LaneSamples& hysteresis, const LaneSamples& up,
              const LaneSamples& down, const float gains[2], float zeroThreshold, bool& closed, float& gain, float* out,
              Size n);
// cos(a[i] * s), as scale then cos compute it, to the bit. `out` may be `a`.
void cosOfScaled(const float* a, float s, float* out, Size n);
// clip(a[i], low, high) * s + o, as clip then scaleOffset compute it, to the bit. `out` may be `a`.
void clipScaleOffset(const float* a, float low, float high, float s, float o, float* out, Size n);
// frac(a[i] + o), as offset then fractionalPart compute it, to the bit. `out` may be `a`.
void offsetFractionalPart(const float* a, float o, float* out, Size n);
// frac(a[i] + b[i]), as add then fractionalPart compute it, to the bit. `out` may be `a` or `b`.
void addFractionalPart(const float* a, const float* b, float* out, Size n);
// frac(((a[i] + p) + q) + b[i]), or + r for every sample where b is null: as offset, offset, add (or offset) then
// fractionalPart compute it, to the bit. `out` may be `a` or `b`.
void rampFractionalPart(const float* a, float p, float q, const float* b, float r, float* out, Size n);
// frac(a[i] * s + o), as scaleOffset then fractionalPart compute it, to the bit. `out` may be `a`.
void scaleOffsetFractionalPart(const float* a, float s, float o, float* out, Size n);

// ---- pitch shifter reads ----
// The pitch shifter's two heads over one store, windowed and summed: with xa = delayA[i] * samplesPerMs and
// xb = delayB[i] * samplesPerMs, out[i] = ra * windowA[i] + rb * windowB[i], ra and rb being the table read at
// xa and xb as linearRead reads it with `read`; each step as scale, linearRead and multiplyAddMultiplied round
// it, so the result is theirs run in turn. `out` may be one of the four inputs, not the table.
void windowedReadPair(const float* delayA, const float* delayB, const float* windowA, const float* windowB,
                      float samplesPerMs, const CircularRead& read, const float* table, Size tableSize, float* out,
                      Size n);

// ---- gate levels ----
// decibelsOfMagnitudes where a gate whose thresholds lie between the levels of `quiet` and `loud` can tell the
// difference: out = the lowest float where |a| < quiet or a is NaN, the largest float where |a| > loud, else
// decibelsOfMagnitudes(a), to the bit.
void decibelsOfMagnitudesBetween(const float* a, float quiet, float loud, float* out, Size n);

// ---- input checks ----
// Whether no a[i] is NaN or infinite (subnormals are finite). True for n = 0.
bool allFinite(const float* a, Size n);
// allFinite(a, n) && allFinite(b, n), in one pass over both.
bool allFinitePair(const float* a, const float* b, Size n);

// ---- stepped indices ----
// roundToNearest then clip(low, high) into out, with lowest = minValue(out) and highest = maxValue(out): the
// four passes' results to the bit, in one. `out` may be `a`.
void roundClipExtent(const float* a, float low, float high, float* out, Size n, float& lowest, float& highest);
} // namespace Korvel::DSP::Vec
