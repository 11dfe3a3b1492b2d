#pragma once

#include "dsp/vector/Vec.h"

#include <cstddef>

// The vector layer's scalar reference: every routine of dsp/vector/Vec.h as a plain loop over libm, with
// the same contract. Vec runs these for the routines it has no vector form of; the tests and
// bench/VectorBench.cpp hold the vector forms against them.
namespace Korvel::DSP::VecReference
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
void scaleAddScaledPair(const float* a0, float s0, const float* b0, float t0, float* out0, const float* a1,
                        float s1, const float* b1, float t1, float* out1, Size n);
void scaleOffset(const float* a, float s, float o, float* out, Size n);           // a * s + o
void divideByScalar(const float* a, float s, float* out, Size n);                 // a / s
void scalarDivideBy(float s, const float* a, float* out, Size n);                 // s / a
void abs(const float* a, float* out, Size n);                                     // |a|
void peakOfTwo(const float* a, const float* b, float* out, Size n);                    // max(|a|, |b|)
void fractionalPart(const float* a, float* out, Size n);  // a - trunc(a): keeps the sign of a
void clip(const float* a, float low, float high, float* out, Size n);  // low <= out <= high; NaN -> low
void offsetScale(const float* a, float o, float s, float* out, Size n);            // (a + o) * s
void offsetMultiply(const float* a, float o, const float* b, float* out, Size n);  // (a + o) * b
void sigmoid(const float* a, float c, float* out, Size n);
void sigmoid(const float* a, const float* c, float* out, Size n);
void moveInRange(const float* a, const float* b, const Vec::RangeMap& map, float* out, Size n);
void moveInRange(float a, const float* b, const Vec::RangeMap& map, float* out, Size n);
void zeroNonFinite(const float* a, float* out, Size n);  // a, or 0 where a is NaN or infinite
// out = value when a >= threshold, else -value (a sign-of-threshold test, not a clip).
void thresholdSign(const float* a, float threshold, float value, float* out, Size n);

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
void cubicRunPair(const float* newest0, float f0, float* out0, const float* newest1, float f1, float* out1,
                  Size n);

// ---- delay reads ----
void linearRead(const float* delay, const Vec::CircularRead& read, const float* table, Size tableSize, float* out,
                Size n);
void cubicRead(const float* delay, const Vec::CircularRead& read, const float* table, Size tableSize, float* out,
               Size n);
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
void biquadStereoKept(float* a, float* b, const double coefficients[10], double history[8], Size n);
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
void grainHeads(float start, float step, const float* grain, float grainValue, float halfTurn, float* delayA,
                float* delayB, float* windowA, float* windowB, Size n);
void decibelsOfPeaks(const float* a, float* out, Size n);
void decibelsOfMagnitudes(const float* a, float* out, Size n);
void incrementsOfTimes(const float* ms, float rate, float* out, Size n);
void tanhDrive(const float* a, float k, float normaliser, float* out, Size n);
void tanhDrive(const float* a, const float* drive, float* out, Size n);
void multiplyAddMultiplied(const float* a, const float* b, const float* c, const float* d, float* out, Size n);
void multiplySubtractMultiplied(const float* a, const float* b, const float* c, const float* d, float* out, Size n);

// ---- level checks ----
// Whether some |a[i]| is not at most `bound`: above it, or NaN. False for n = 0.
bool anyMagnitudeAbove(const float* a, float bound, Size n);
bool anyMagnitudeAbovePair(const float* a, const float* b, float bound, Size n);
// Stops at the first sample above the bound (any bound).
Size addPairWhileAtMost(const float* a0, const float* b0, float* out0, const float* a1, const float* b1, float* out1,
                        float bound, Size n);
// Whether every a[i] is +0, all its bits clear (-0 is not). True for n = 0.
bool allPositiveZero(const float* a, Size n);
bool allPositiveZeroPair(const float* a, const float* b, Size n);

// ---- modulation sources ----
// The phases of a ramp at per-sample frequencies f (Hz, `perHertz` = 1 / sample rate) from `start`, as
// runningSum(f, perHertz), then + f[i] * -perHertz, + f[0] * perHertz and + start computed them, each
// pass rounding on its own: out[i] = start + f[0] p + ... + f[i - 1] p for the exact sums. `out` may be f.
void phaseRamp(const float* f, float perHertz, float start, float* out, Size n);

// ---- modulation routes ----
void moveInRangeByDepth(float a, const float* src, const Vec::Depth& depth, const Vec::RangeMap& map, float* out,
                        Size n);
void moveInRangeByDepth(const float* a, const float* src, const Vec::Depth& depth, const Vec::RangeMap& map,
                        float* out, Size n);
void moveInRangeByDepth(float a, const float* src, const float* amount, const Vec::Depth& depth,
                        const Vec::RangeMap& map, float* out, Size n);
void moveInRangeByDepth(const float* a, const float* src, const float* amount, const Vec::Depth& depth,
                        const Vec::RangeMap& map, float* out, Size n);
void moveInRangeByCurvedDepth(float a, const float* src, const Vec::CurvedDepth& depth, const Vec::RangeMap& map,
                              float* out, Size n);
void moveInRangeByCurvedDepth(const float* a, const float* src, const Vec::CurvedDepth& depth,
                              const Vec::RangeMap& map, float* out, Size n);

// ---- shifter carriers ----
void quadratureCarriers(const float* p, float turn, float* cosine, float* sine, Size n);

// ---- gate ----
void gatePair(const Vec::GateLane lanes[2], const float gains[2], float zeroThreshold, bool closed[2], float gain[2],
              Size n);

// ---- limiter ----
float limit(float* const* channels, Size count, const Vec::LimiterStep& step, float state, Size n);
float limitGrouped(float* const* channels, Size count, const Vec::LimiterStep& step, float state, Size n,
                   Vec::LimiterRun* carried = nullptr);
Size limitGroupedAddPair(float* wet0, const float* dry0, float* out0, float* wet1, const float* dry1, float* out1,
                         const Vec::LimiterStep& step, float& state, Size n, Vec::LimiterRun& carried, bool keepWet);

// ---- modulation ----
void cube(const float* a, float* out, Size n);
void powThreeHalves(const float* a, float* out, Size n);

// ---- drive ----
void tanhDrive(const float* a, const float* drive, float* out, float* normalisers, Size n);
void tanhDriveNormalised(const float* a, const float* drive, const float* normalisers, float* out, Size n);
void tanhDriveOfLevels(const float* a, const float* level, float scale, float* out, Size n);
// ---- modulator sources ----
float followEnvelope(float* e, const float* rise, Size riseStride, const float* fall, Size fallStride,
                     float zeroThreshold, float state, Size n);
void gateRamp(const float* level, const Vec::LaneSamples& threshold, const Vec::LaneSamples& hysteresis,
              const Vec::LaneSamples& up, const Vec::LaneSamples& down, const float gains[2], float zeroThreshold,
              bool& closed, float& gain, float* out, Size n);
void cosOfScaled(const float* a, float s, float* out, Size n);
void clipScaleOffset(const float* a, float low, float high, float s, float o, float* out, Size n);
void offsetFractionalPart(const float* a, float o, float* out, Size n);
void addFractionalPart(const float* a, const float* b, float* out, Size n);
void rampFractionalPart(const float* a, float p, float q, const float* b, float r, float* out, Size n);
void scaleOffsetFractionalPart(const float* a, float s, float o, float* out, Size n);

// ---- pitch shifter reads ----
void windowedReadPair(const float* delayA, const float* delayB, const float* windowA, const float* windowB,
                      float samplesPerMs, const Vec::CircularRead& read, const float* table, Size tableSize,
                      float* out, Size n);

// ---- gate levels ----
void decibelsOfMagnitudesBetween(const float* a, float quiet, float loud, float* out, Size n);

// ---- input checks ----
bool allFinite(const float* a, Size n);
bool allFinitePair(const float* a, const float* b, Size n);

// ---- stepped indices ----
void roundClipExtent(const float* a, float low, float high, float* out, Size n, float& lowest, float& highest);
} // namespace Korvel::DSP::VecReference
