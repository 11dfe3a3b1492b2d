/*
 * Processes blocks of samples in plain loops: elementwise arithmetic, table and delay reads,
 * recursive filters, gates, envelopes and a limiter. Composite routines call the simple ones in
 * turn, often in place on their own output, so a change to clip or log10 also reaches the decibel
 * and limiter code. State that outlasts a block (filter histories, gate gains, the limiter's
 * glide) belongs to the caller, who passes it in and gets it back updated. One-sample formulas
 * shared by several loops sit in unnamed namespaces. Comparisons are written so that NaN falls on
 * a chosen side, which makes the order of their operands part of the behaviour.
 */
#include "dsp/vector/VecReference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

// The scalar layer: plain loops with libm. It is what the vector layer is checked against, and it serves
// the routines that have no vector form (recurrences, sums whose order of rounding matters, doubles).
namespace Korvel::DSP::VecReference
{
void clear(float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = 0.0f;
}

void clear(double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = 0.0;
}

void fill(float* out, float value, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = value;
}

void fill(double* out, double value, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = value;
}

// Each value comes from its index, not from the value before, so rounding errors do not pile up
// along the block. Start 1 and step 0.5 give 1, 1.5, 2.
void ramp(float* out, float start, float step, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = start + static_cast<float>(i) * step;
}

void copy(const float* in, float* out, Size n)
{
    // memmove lets the two ranges overlap. The test on n keeps a null pointer with an empty block
    // from reaching it.
    if (n > 0 && in != out)
        std::memmove(out, in, n * sizeof(float));
}

void floatToDouble(const float* in, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = static_cast<double>(in[i]);
}

void doubleToFloat(const double* in, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = static_cast<float>(in[i]);
}

void add(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

void add(const double* a, const double* b, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

// The first sum is finished before the second starts, so if out0 overlaps a1 or b1 the second sum
// reads the new values.
void addPair(const float* a0, const float* b0, float* out0, const float* a1, const float* b1, float* out1, Size n)
{
    add(a0, b0, out0, n);
    add(a1, b1, out1, n);
}

void subtract(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] - b[i];
}

void multiply(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

void multiply(const double* a, const double* b, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

void divide(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] / b[i];
}

void divide(const double* a, const double* b, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] / b[i];
}

void multiplyAdd(const float* a, const float* b, const float* c, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * b[i] + c[i];
}

// A comparison with NaN is false, so b[i] is taken whenever either side is NaN: a NaN in a is
// dropped, one in b passes through. Swapping the operands would swap that.
void maximum(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] > b[i] ? a[i] : b[i];
}

// Picks b[i] on a NaN in either input, as maximum does.
void minimum(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] < b[i] ? a[i] : b[i];
}

void scale(const float* a, float s, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * s;
}

void scale(const double* a, double s, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * s;
}

void offset(const float* a, float s, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] + s;
}

void offset(const double* a, double s, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] + s;
}

void scaleAdd(const float* a, float s, const float* c, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * s + c[i];
}

void scaleAddScaled(const float* a, float s, const float* b, float t, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * s + b[i] * t;
}

void scaleAddScaledPair(const float* a0, float s0, const float* b0, float t0, float* out0, const float* a1,
                        float s1, const float* b1, float t1, float* out1, Size n)
{
    scaleAddScaled(a0, s0, b0, t0, out0, n);
    scaleAddScaled(a1, s1, b1, t1, out1, n);
}

void scaleOffset(const float* a, float s, float o, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * s + o;
}

void divideByScalar(const float* a, float s, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] / s;
}

void scalarDivideBy(float s, const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = s / a[i];
}

void abs(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::fabs(a[i]);
}

// A NaN in a gives way to the magnitude of b, while a NaN in b reaches the output.
void peakOfTwo(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float x = std::fabs(a[i]), y = std::fabs(b[i]);
        out[i] = x > y ? x : y;
    }
}

// Truncation goes toward zero, so the sign is kept: 1.25 gives 0.25 and -1.25 gives -0.25. An
// infinity gives NaN, being infinity less infinity.
void fractionalPart(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] - std::trunc(a[i]);
}

// The lower bound is applied first and the upper last, so if low exceeds high the result is high.
void clip(const float* a, float low, float high, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float x = a[i] > low ? a[i] : low; // NaN becomes low
        out[i] = x < high ? x : high;
    }
}

void offsetScale(const float* a, float o, float s, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = (a[i] + o) * s;
}

void offsetMultiply(const float* a, float o, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = (a[i] + o) * b[i];
}

// A curve through 0 and ±1, bent by c. At |a| = 1 the denominator is c + 1 and cancels the
// numerator; at c = 0 the output equals the input; a = 0.5 with c = 0.5 gives 0.5 * 1.5 / 1 =
// 0.75. For |a| up to 1 and c strictly between -1 and 1 the denominator stays positive. Beyond
// that it can reach zero, as with a = 1.5 and c = -0.5.
void sigmoid(const float* a, float c, float* out, Size n)
{
    const float numerator = c + 1.0f;
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * numerator / ((std::fabs(a[i]) * 2.0f + -1.0f) * c + 1.0f);
}

// The same curve with a c for each sample, so the numerator cannot be taken out of the loop.
void sigmoid(const float* a, const float* c, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * (c[i] + 1.0f) / ((std::fabs(a[i]) * 2.0f + -1.0f) * c[i] + 1.0f);
}

namespace
{
float clipped(float x, float low, float high)
{
    const float y = x > low ? x : low; // NaN becomes low
    return y < high ? y : high;
}

// Takes a to a ratio, moves it by b there, and maps the sum back. With a ratio scale of 0.01, a
// value scale of 100, zero offsets and limits 0 to 100, a = 30 and b = 0.25 give 0.55 and then 55;
// b = 0.9 gives 1.2, which is held at 1 and comes out as 100.
float moved(float a, float b, const Vec::RangeMap& m)
{
    const float ratio = clipped(a * m.toRatioScale + m.toRatioOffset + b, 0.0f, 1.0f);
    // The second clip is needed even after the ratio is bounded, since rounding in the map back
    // can land just outside low or high.
    return clipped(ratio * m.toValueScale + m.toValueOffset, m.low, m.high);
}
} // namespace

void moveInRange(const float* a, const float* b, const Vec::RangeMap& map, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = moved(a[i], b[i], map);
}

void moveInRange(float a, const float* b, const Vec::RangeMap& map, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = moved(a, b[i], map);
}

void zeroNonFinite(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::isfinite(a[i]) ? a[i] : 0.0f;
}

// A sample equal to the threshold gives +value; NaN fails the comparison and gives -value.
void thresholdSign(const float* a, float threshold, float value, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] >= threshold ? value : -value;
}

// An empty block returns the lowest finite float, and NaN samples are passed over because they
// compare false. A block holding nothing but -inf also returns that lowest value.
float maxValue(const float* a, Size n)
{
    float m = std::numeric_limits<float>::lowest();
    for (Size i = 0; i < n; ++i)
        m = a[i] > m ? a[i] : m;
    return m;
}

// Mirrors maxValue: an empty block returns the largest finite float, and NaN samples are passed
// over.
float minValue(const float* a, Size n)
{
    float m = std::numeric_limits<float>::max();
    for (Size i = 0; i < n; ++i)
        m = a[i] < m ? a[i] : m;
    return m;
}

// The strict comparison keeps the first of equal maxima: {1, 3, 3} gives 3 at index 1. If no
// sample exceeds the lowest finite float (an empty block, or all NaN), index is 0 and value is
// that lowest float, so index 0 alone does not show that a[0] was chosen.
void maxValueAndIndex(const float* a, Size n, float& value, Size& index)
{
    value = std::numeric_limits<float>::lowest();
    index = 0;
    for (Size i = 0; i < n; ++i)
    {
        if (a[i] > value)
        {
            value = a[i];
            index = i;
        }
    }
}

// Compares sign bits, so a step from 0 to -0 counts as a crossing. lastIndex is the sample just
// after the last counted crossing, or 0 if there was none. {1, -1, -2, 3} gives count 2 and
// lastIndex 3; with maxCount 1 the scan ends at count 1 and lastIndex 1.
void zeroCrossings(const float* a, Size n, Size maxCount, Size& lastIndex, Size& count)
{
    count = 0;
    lastIndex = 0;
    for (Size i = 1; i < n && count < maxCount; ++i)
    {
        if (std::signbit(a[i]) != std::signbit(a[i - 1]))
        {
            ++count;
            lastIndex = i;
        }
    }
}

// The sum starts after the first sample: out[0] is 0 and a[0] is not read. With s = 2, {5, 1, 2}
// gives 0, 2, 6. The additions run strictly in order, since another grouping would round
// differently. Working in place is fine, as a[m] is read before out[m] is written.
void runningSum(const float* a, float s, float* out, Size n)
{
    if (n == 0)
        return;
    float sum = 0.0f;
    out[0] = 0.0f;
    for (Size m = 1; m < n; ++m)
    {
        sum += s * a[m];
        out[m] = sum;
    }
}

// Reads the table at position a * scale + offset, holding the end entries outside it. With table
// {0, 10, 20}, position 1.25 gives 10 + 0.25 * 10 = 12.5. tableRead repeats this rule for one
// position, so the two have to change together.
void tableLookupInterpolated(const float* a, float scale, float offset, const float* table, Size tableSize,
                             float* out, Size n)
{
    // With no entries even table[0] would lie outside the table, so the output is zeros.
    if (tableSize == 0)
    {
        clear(out, n);
        return;
    }
    const float last = static_cast<float>(tableSize - 1);
    for (Size i = 0; i < n; ++i)
    {
        const float p = a[i] * scale + offset;
        if (!(p > 0.0f)) // also catches NaN
        {
            out[i] = table[0];
        }
        else if (p >= last)
        {
            out[i] = table[tableSize - 1];
        }
        else
        {
            // Here p lies strictly between 0 and the last index, so q + 1 is still inside the
            // table.
            const Size q = static_cast<Size>(p);
            const float f = p - static_cast<float>(q);
            out[i] = table[q] + f * (table[q + 1] - table[q]);
        }
    }
}

// A cubic through four neighbouring samples at a fixed fraction f. At f = 0 the result is b, the
// sample one before newest[i]; at f = 1, w is 0 and the result is c, one further back. Equally
// spaced samples 0, 1, 2, 3 at f = 0.5 give 1.5. The block reads from newest - 3 up to newest + n
// inclusive, because each tap also touches the sample after it.
void cubicRun(const float* newest, float f, float* out, Size n)
{
    const float w = f * -0.1666667f + 0.1666667f;
    // The term weighted by zero leaves a finite sample's value as it is, but a non-finite
    // neighbour turns the tap into NaN, just as tableRead does at a whole position inside the
    // table.
    auto tap = [](const float* p) { return p[0] + 0.0f * (p[1] - p[0]); };
    for (Size i = 0; i < n; ++i)
    {
        const float* p = newest + i;
        const float a = tap(p), b = tap(p - 1), c = tap(p - 2), d = tap(p - 3);
        const float g = c - b;
        float y = g * -3.0f + (d - a);
        y = y * f;
        float k = a * 2.0f + d;
        k = b * -3.0f + k;
        y = (y + k) * w;
        y = g - y;
        out[i] = y * f + b;
    }
}

void cubicRunPair(const float* newest0, float f0, float* out0, const float* newest1, float f1, float* out1,
                  Size n)
{
    cubicRun(newest0, f0, out0, n);
    cubicRun(newest1, f1, out1, n);
}

// Both buffers are n + 2 long: entries 0 and 1 hold the two samples before the block, the older
// first, and new samples start at index 2. To go on with another block, the last two entries of
// each buffer have to be at its front. in and out must be separate, since in[k - 1] and in[k - 2]
// have to be inputs still, not results.
template <typename T>
static void biquadImpl(const T* in, T* out, const T* c, Size n)
{
    // The order is b0, b1, b2, a1, a2, scaled so that the leading feedback coefficient is 1. The
    // feedback terms are subtracted below, which fixes the sign in which a1 and a2 are given.
    const T b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    T y1 = out[1], y2 = out[0];
    for (Size k = 2; k < n + 2; ++k)
    {
        const T y = b0 * in[k] + b1 * in[k - 1] + b2 * in[k - 2] - a1 * y1 - a2 * y2;
        out[k] = y;
        y2 = y1;
        y1 = y;
    }
}

void biquad(const float* in, float* out, const float coefficients[5], Size n)
{
    biquadImpl(in, out, coefficients, n);
}

void biquad(const double* in, double* out, const double coefficients[5], Size n)
{
    biquadImpl(in, out, coefficients, n);
}

// Runs each channel in place through two filter sections in series. Coefficients and histories
// alternate between the channels, so a channel's own values lie two apart. Each section takes 10
// coefficients and 8 history values, the latter as x2, x1, y2, y1.
void biquadPairStereo(float* a, float* b, const double coefficients[20], double history[16], Size n)
{
    float* channels[2] = {a, b};
    for (Size c = 0; c < 2; ++c)
        for (Size k = 0; k < n; ++k)
        {
            double x = static_cast<double>(channels[c][k]);
            for (Size s = 0; s < 2; ++s)
            {
                // For the second section of the second channel, q starts at coefficient 11 and h
                // at history 9, so its a1 is coefficient 17 and its y1 history 15.
                const double* q = coefficients + 10 * s + c;
                double* h = history + 8 * s + c;
                const double y = q[0] * x + q[2] * h[2] + q[4] * h[0] - q[6] * h[6] - q[8] * h[4];
                // The older value is overwritten first; in the other order the previous input
                // would be lost before it moved back.
                h[0] = h[2];
                h[2] = x;
                h[4] = h[6];
                h[6] = y;
                // The value handed to the next section is rounded to float, while the history
                // keeps the full double. biquadCascade hands on the unrounded value, so for two
                // sections the results of the two routines can differ.
                x = static_cast<double>(static_cast<float>(y));
            }
            channels[c][k] = static_cast<float>(x);
        }
}

// Filters the block, then narrows the histories to float precision. Since this happens once per
// call, splitting a block in two can change the last digits of the output.
void biquadPairStereoKept(float* a, float* b, const double coefficients[20], double history[16], Size n)
{
    biquadPairStereo(a, b, coefficients, history, n);
    for (Size i = 0; i < 16; ++i)
    {
        const float v = static_cast<float>(history[i]);
        const float m = std::fabs(v);
        // Both comparisons fail for NaN, so NaN, infinities, huge values and near-silent residue
        // such as 1e-20 all become 0. A decayed filter thus comes to rest, and one that blew up
        // starts the next block from zero.
        history[i] = (m > 1.0e-15f && m < 1.0e15f) ? static_cast<double>(v) : 0.0;
    }
}

// The clip touches the samples and not the histories, so the filter's feedback goes on from the
// unclipped output.
void biquadPairStereoKeptClipped(float* a, float* b, const double coefficients[20], double history[16],
                                 float low, float high, Size n)
{
    biquadPairStereoKept(a, b, coefficients, history, n);
    clip(a, low, high, a, n);
    clip(b, low, high, b, n);
}

// One section for two channels, laid out as biquadCascade wants it with two lanes. The histories
// get the same narrowing and zeroing as in biquadPairStereoKept.
void biquadStereoKept(float* a, float* b, const double coefficients[10], double history[8], Size n)
{
    float* channels[2] = {a, b};
    biquadCascade(channels, 2, coefficients, history, 1, n);
    for (Size i = 0; i < 8; ++i)
    {
        const float v = static_cast<float>(history[i]);
        const float m = std::fabs(v);
        history[i] = (m > 1.0e-15f && m < 1.0e15f) ? static_cast<double>(v) : 0.0;
    }
}

// As in biquadPairStereoKeptClipped, the histories hold the output before clipping. The bounds
// apply before s and o do, so they are in the filter's own units.
void biquadStereoKeptClipScaleOffset(float* a, float* b, const double coefficients[10], double history[8], float low,
                                     float high, float s, float o, Size n)
{
    biquadStereoKept(a, b, coefficients, history, n);
    clipScaleOffset(a, low, high, s, o, a, n);
    clipScaleOffset(b, low, high, s, o, b, n);
}

// Filters each lane in place through all sections. Values are grouped by section, then by
// coefficient, then by lane: with two lanes, section 1 of lane 1 has its coefficients from index
// 11 and its history from index 9, each two apart. The single-section branch does the same
// arithmetic as the general one.
template <typename T>
static void biquadCascadeImpl(float* const* channels, Size lanes, const T* coefficients, T* history, Size sections,
                              Size n)
{
    const Size L = lanes;
    if (sections == 1)
    {
        // Histories in locals: through memory, each sample's result would wait on a store and a load.
        for (Size c = 0; c < lanes; ++c)
        {
            const T b0 = coefficients[c], b1 = coefficients[L + c], b2 = coefficients[2 * L + c],
                    a1 = coefficients[3 * L + c], a2 = coefficients[4 * L + c];
            // The order x2, x1, y2, y1 is the one the general loop below uses, and the write-back
            // after the loop must match it.
            T x2 = history[c], x1 = history[L + c], y2 = history[2 * L + c], y1 = history[3 * L + c];
            float* x = channels[c];
            for (Size k = 0; k < n; ++k)
            {
                const T v = static_cast<T>(x[k]);
                const T y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1;
                x1 = v;
                y2 = y1;
                y1 = y;
                x[k] = static_cast<float>(y);
            }
            history[c] = x2;
            history[L + c] = x1;
            history[2 * L + c] = y2;
            history[3 * L + c] = y1;
        }
        return;
    }
    for (Size c = 0; c < lanes; ++c)
        for (Size k = 0; k < n; ++k)
        {
            T x = static_cast<T>(channels[c][k]);
            for (Size s = 0; s < sections; ++s)
            {
                const T* q = coefficients + 5 * s * L + c;
                T* h = history + 4 * s * L + c;
                const T y = q[0] * x + q[L] * h[L] + q[2 * L] * h[0] - q[3 * L] * h[3 * L] - q[4 * L] * h[2 * L];
                h[0] = h[L];
                h[L] = x;
                h[2 * L] = h[3 * L];
                h[3 * L] = y;
                // The next section gets the value in T, and rounding to float waits until the last
                // section is done.
                x = y;
            }
            channels[c][k] = static_cast<float>(x);
        }
}

void biquadCascade(float* const* channels, Size lanes, const double* coefficients, double* history, Size sections,
                   Size n)
{
    biquadCascadeImpl(channels, lanes, coefficients, history, sections, n);
}

void biquadCascade(float* const* channels, Size lanes, const float* coefficients, float* history, Size sections,
                   Size n)
{
    biquadCascadeImpl(channels, lanes, coefficients, history, sections, n);
}

// Each output is the sum of products of the taps with the input from k * decimation on, the taps
// running in the same direction as the input. With decimation 2, three taps and n = 2 it reads
// in[0..2] and in[2..4]; in general it needs (n - 1) * decimation + taps inputs.
void firDecimate(const float* in, Size decimation, const float* filter, Size taps, float* out, Size n)
{
    for (Size k = 0; k < n; ++k)
    {
        const float* x = in + k * decimation;
        float sum = 0.0f;
        for (Size p = 0; p < taps; ++p)
            sum += x[p] * filter[p];
        out[k] = sum;
    }
}

// out[k] is the maximum of in[k] to in[k + window - 1], so n + window - 1 inputs are read. out
// must not overlap in, because the second pass reads the inputs again after the first has written.
// With window 3 and n = 3, {1, 4, 2, 0, 3} gives 4, 4, 3.
void slidingWindowMaximum(const float* in, float* out, Size n, Size window)
{
    if (window == 0)
    {
        fill(out, std::numeric_limits<float>::lowest(), n);
        return;
    }
    // van Herk / Gil-Werman: O(n) whatever the window. Split the input into blocks of `window`;
    // each window is a suffix of one block plus a prefix of the next.
    const Size total = n + window - 1;
    // The backward pass stores in out[k] the maximum from k to the end of its block. In the
    // example that leaves 4, 4, 2.
    for (Size blockStart = 0; blockStart < n; blockStart += window)
    {
        const Size blockEnd = std::min(blockStart + window - 1, total - 1);
        float m = std::numeric_limits<float>::lowest();
        // The test comes before the decrement, so the body runs for blockStart too, even when that
        // is 0.
        for (Size k = blockEnd + 1; k-- > blockStart;)
        {
            m = in[k] > m ? in[k] : m;
            if (k < n)
                out[k] = m;
        }
    }
    // The forward pass keeps the maximum from the start of the current block to j and joins it to
    // the window that ends at j. At j = 4 in the example, m is max(0, 3) = 3 and k is 2, which
    // raises out[2] from 2 to 3.
    float m = std::numeric_limits<float>::lowest();
    for (Size j = 0; j < total; ++j)
    {
        if (j % window == 0)
            m = std::numeric_limits<float>::lowest();
        m = in[j] > m ? in[j] : m;
        if (j + 1 >= window)
        {
            const Size k = j + 1 - window;
            out[k] = out[k] > m ? out[k] : m;
        }
    }
}

// Divides by n and not n - 1, so the window is periodic and does not return to zero at its last
// sample: n = 4 gives 0, 1, 2 and 1 times the amplitude. An amplitude of 0.5 puts the peak at 1.
// With 0.8165 the mean square is about 1 for n of 3 or more, as 0.8165 squared is about 2/3 and
// the squared cosine shape averages 1.5.
void hannWindow(float* out, Size n, bool normalised)
{
    const double amplitude = normalised ? 0.8165 : 0.5;
    for (Size k = 0; k < n; ++k)
        out[k] = static_cast<float>(
            amplitude * (1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n))));
}

void squaredMagnitudes(const float* re, const float* im, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = re[i] * re[i] + im[i] * im[i];
}

void cos(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::cos(a[i]);
}

void sin(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::sin(a[i]);
}

void exp(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::exp(a[i]);
}

// The log of zero is -inf, as libm says, without libm's error path (errno and the pole exception), which
// costs tens of times a plain log: silence is full of zeros.
void log(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] == 0.0f ? -std::numeric_limits<float>::infinity() : std::log(a[i]);
}

// Takes the same shortcut for zero as log. decibelsOfPeaks then turns the -inf into a finite
// floor.
void log10(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] == 0.0f ? -std::numeric_limits<float>::infinity() : std::log10(a[i]);
}

void pow(const float* base, const float* exponent, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::pow(base[i], exponent[i]);
}

void powScalarExponent(const float* base, float exponent, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::pow(base[i], exponent);
}

void tanh(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::tanh(a[i]);
}

void truncate(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::trunc(a[i]);
}

// Halves go away from zero, whatever the rounding mode in force: 2.5 gives 3 and -2.5 gives -3.
void roundToNearest(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::round(a[i]);
}

void cos(const double* a, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::cos(a[i]);
}

void sin(const double* a, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::sin(a[i]);
}

void sqrt(const double* a, double* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::sqrt(a[i]);
}

float exp10(float x)
{
    return std::pow(10.0f, x);
}

double exp10(double x)
{
    return std::pow(10.0, x);
}

// ---- loop effects ----

void grainHeads(float start, float step, const float* grain, float grainValue, float halfTurn, float* delayA,
                float* delayB, float* windowA, float* windowB, Size n)
{
    // Brings a phase into 0 up to but not including 1, negative ones included. The first
    // truncation leaves -0.25 as it is, adding 1 makes 0.75, and the second truncation matters for
    // phases that were already positive: 1.25 goes to 0.25, 1.25 and 0.25 again.
    const auto wrap = [](float x)
    {
        x = x - std::trunc(x);
        x = x + 1.0f;
        return x - std::trunc(x);
    };
    // Two heads run half a cycle apart, each with a delay that grows with its phase and a window
    // that peaks at phase 0.5. If halfTurn is pi, a window is zero where its phase jumps back, and
    // the squares of the two windows add up to 1.
    for (Size i = 0; i < n; ++i)
    {
        const float a = wrap(start + static_cast<float>(i) * step);
        const float b = wrap(a + 0.5f);
        const float g = grain != nullptr ? grain[i] : grainValue;
        delayA[i] = a * g;
        delayB[i] = b * g;
        windowA[i] = std::cos((a + -0.5f) * halfTurn);
        windowB[i] = std::cos((b + -0.5f) * halfTurn);
    }
}

// ---- delay reads ----

namespace
{
// tableLookupInterpolated's read of one position.
float tableRead(const float* table, Size tableSize, float p)
{
    // At least one entry is required, so the callers deal with an empty table first.
    if (!(p > 0.0f)) return table[0]; // also catches NaN
    if (p >= static_cast<float>(tableSize - 1)) return table[tableSize - 1];
    const auto q = static_cast<Size>(p);
    const float f = p - static_cast<float>(q);
    return table[q] + f * (table[q + 1] - table[q]);
}

// The position moves up by one per sample and down by the delay. With position 100, spare 4 and
// delay 10, sample 0 reads at 86 and sample 1 at 87. With delay 90 it falls to 6, and a guard of 8
// and wrap of 1000 move it to 1006. The wrap is added at most once, so the delay's upper limit has
// to keep positions within one wrap of the guard.
float circularPosition(float x, Size i, const Vec::CircularRead& r)
{
    float p = (x + (r.spare - static_cast<float>(i))) * -1.0f + r.position;
    if (p < r.guard) p += r.wrap;
    return p;
}
} // namespace

// Each delay is clipped to the range in read before the position is worked out, which also turns a
// NaN delay into read.low.
void linearRead(const float* delay, const Vec::CircularRead& read, const float* table, Size tableSize, float* out,
                Size n)
{
    if (tableSize == 0)
    {
        clear(out, n);
        return;
    }
    for (Size i = 0; i < n; ++i)
        out[i] = tableRead(table, tableSize, circularPosition(clipped(delay[i], read.low, read.high), i, read));
}

void cubicRead(const float* delay, const Vec::CircularRead& read, const float* table, Size tableSize, float* out,
               Size n)
{
    if (tableSize == 0)
    {
        clear(out, n);
        return;
    }
    for (Size i = 0; i < n; ++i)
    {
        const float x = clipped(delay[i], read.low, read.high);
        // Truncation by conversion where it is exact (a zero's sign as the conversion leaves it).
        const float whole = x >= 0.0f && x < 2147483648.0f ? static_cast<float>(static_cast<std::int32_t>(x))
                                                           : std::trunc(x);
        const float f = x - whole;
        const float w = f * -0.1666667f + 0.1666667f;
        // The wrap is settled once, for the newest of the four taps, and the other three step down
        // from there. They can therefore lie up to 3 below the guard, and at position 0 or less
        // tableRead holds the first entry. At f = 0 the result is the tap at p - 1, one sample
        // older than linearRead gives for the same whole delay.
        float p = circularPosition(whole, i, read);
        const float a = tableRead(table, tableSize, p);
        p = p + -1.0f;
        const float b = tableRead(table, tableSize, p);
        p = p + -1.0f;
        const float c = tableRead(table, tableSize, p);
        p = p + -1.0f;
        const float d = tableRead(table, tableSize, p);
        // From here the steps and their order are those of cubicRun; a change to one has to be
        // made in the other to keep their rounding alike.
        const float g = c - b;
        float y = g * -3.0f + (d - a);
        y = y * f;
        float k = a * 2.0f + d;
        k = b * -3.0f + k;
        y = (y + k) * w;
        y = g - y;
        out[i] = y * f + b;
    }
}

// Each output moves a fixed share of the way to its input: from state 0 at rate 0.25, inputs of 1
// give 0.25 and then 0.4375. The states stay in double, so small steps near the target are not
// lost to the float rounding of the output.
void smoothOnePolePair(float* a, float* b, const double rates[2], double states[2], Size n)
{
    const double ra = rates[0], rb = rates[1];
    double ya = states[0], yb = states[1];
    for (Size i = 0; i < n; ++i)
    {
        ya += ra * (static_cast<double>(a[i]) - ya);
        yb += rb * (static_cast<double>(b[i]) - yb);
        a[i] = static_cast<float>(ya);
        b[i] = static_cast<float>(yb);
    }
    states[0] = ya;
    states[1] = yb;
}

// Expects values of zero or more. 0.1 gives -20; zero passes through -inf and ends at the lowest
// finite float, as does the NaN from a negative input. The final clip is what lets callers compare
// and subtract without meeting an infinity.
void decibelsOfPeaks(const float* a, float* out, Size n)
{
    log10(a, out, n);
    scale(out, 20.0f, out, n);
    clip(out, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(), out, n);
}

void decibelsOfMagnitudes(const float* a, float* out, Size n)
{
    abs(a, out, n);
    decibelsOfPeaks(out, out, n);
}

// Computes 1000 / (ms * rate), the step per sample of a change lasting ms milliseconds: 10 ms at
// 48000 gives 1/480. The floor of 0.01 ms keeps zero, negative and NaN times from upsetting the
// division. Times shorter than one sample would give steps above 1, and the last clip holds them
// there.
void incrementsOfTimes(const float* ms, float rate, float* out, Size n)
{
    clip(ms, 0.01f, std::numeric_limits<float>::max(), out, n);
    scale(out, rate, out, n);
    scalarDivideBy(1000.0f, out, out, n);
    clip(out, 0.0f, 1.0f, out, n);
}

void tanhDrive(const float* a, float k, float normaliser, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::tanh(a[i] * k) / normaliser;
}

// Drive 0 to 1 becomes a gain k of 0.5 to 10.5, and dividing by tanh(k) makes an input of 1 come
// out as 1 at each setting. k is positive as long as drive is above -0.05; at k = 0 both tanh
// values would be zero.
void tanhDrive(const float* a, const float* drive, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float k = drive[i] * 10.0f + 0.5f;
        out[i] = std::tanh(a[i] * k) / std::tanh(k);
    }
}

void multiplyAddMultiplied(const float* a, const float* b, const float* c, const float* d, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * b[i] + c[i] * d[i];
}

void multiplySubtractMultiplied(const float* a, const float* b, const float* c, const float* d, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * b[i] - c[i] * d[i];
}

// ---- level checks ----
bool anyMagnitudeAbove(const float* a, float bound, Size n)
{
    // Written as a negated "at most" so that NaN counts as above the bound.
    for (Size i = 0; i < n; ++i)
        if (!(std::fabs(a[i]) <= bound)) return true;
    return false;
}

bool anyMagnitudeAbovePair(const float* a, const float* b, float bound, Size n)
{
    return anyMagnitudeAbove(a, bound, n) || anyMagnitudeAbove(b, bound, n);
}

// Adds until either a0 or a1 exceeds the bound or is NaN, and returns how many samples were done.
// Both are tested before either output is written, so the two outputs end at the same index and
// nothing beyond it is touched. b0 and b1 are not tested.
Size addPairWhileAtMost(const float* a0, const float* b0, float* out0, const float* a1, const float* b1, float* out1,
                        float bound, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        if (!(std::fabs(a0[i]) <= bound) || !(std::fabs(a1[i]) <= bound)) return i;
        out0[i] = a0[i] + b0[i];
        out1[i] = a1[i] + b1[i];
    }
    return n;
}

// Compares bits because -0 == 0 is true for floats; here a -0 makes the answer false. An empty
// block gives true.
bool allPositiveZero(const float* a, Size n)
{
    for (Size i = 0; i < n; ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != 0) return false;
    return true;
}

bool allPositiveZeroPair(const float* a, const float* b, Size n)
{
    return allPositiveZero(a, n) && allPositiveZero(b, n);
}

// ---- modulation sources ----

void phaseRamp(const float* f, float perHertz, float start, float* out, Size n)
{
    if (n == 0)
        return;
    // The first term is kept apart from the running sum so that out[0] comes to start. Overall
    // out[i] is start plus perHertz times the sum of f[0] to f[i - 1]: {100, 200, 300} at 0.01
    // from 0 gives 0, 1, 3. The phase is not wrapped here.
    const float first = f[0] * perHertz;
    float sum = 0.0f;
    for (Size i = 0; i < n; ++i)
    {
        const float x = f[i];
        if (i > 0)
            sum += perHertz * x;
        // Takes the current sample's own step back out of the sum, since that step counts from the
        // next sample on.
        const float w = x * -perHertz + sum;
        out[i] = (w + first) + start;
    }
}

// ---- modulation routes ----

namespace
{
// The result is the shift that moved adds to its ratio. Source 0.75, bias -0.5, amount 0.4 and
// multiplier 2 give 0.25 * 0.4 * 2 = 0.2.
float shapedDepth(float src, float amount, const Vec::Depth& depth)
{
    const float scaled = (src + depth.bias) * amount;
    return scaled * depth.multiplier;
}
} // namespace

void moveInRangeByDepth(float a, const float* src, const Vec::Depth& depth, const Vec::RangeMap& map, float* out,
                        Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = moved(a, shapedDepth(src[i], depth.amount, depth), map);
}

void moveInRangeByDepth(const float* a, const float* src, const Vec::Depth& depth, const Vec::RangeMap& map,
                        float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = moved(a[i], shapedDepth(src[i], depth.amount, depth), map);
}

// The amount array takes the place of depth.amount, which is not read here; bias and multiplier
// still come from depth.
void moveInRangeByDepth(float a, const float* src, const float* amount, const Vec::Depth& depth,
                        const Vec::RangeMap& map, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = moved(a, shapedDepth(src[i], amount[i], depth), map);
}

void moveInRangeByDepth(const float* a, const float* src, const float* amount, const Vec::Depth& depth,
                        const Vec::RangeMap& map, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = moved(a[i], shapedDepth(src[i], amount[i], depth), map);
}

namespace
{
float curvedDepth(float src, Size i, const Vec::CurvedDepth& d)
{
    const float c = d.curves != nullptr ? d.curves[i] : d.curve;
    const float x = (src + d.depth.bias) * d.widen;
    const float shaped = x * (c + 1.0f) / ((std::abs(x) * 2.0f + -1.0f) * c + 1.0f);
    const float scaled = (shaped * d.narrow) * (d.amounts != nullptr ? d.amounts[i] : d.depth.amount);
    return scaled * d.depth.multiplier;
}
} // namespace

void moveInRangeByCurvedDepth(float a, const float* src, const Vec::CurvedDepth& depth, const Vec::RangeMap& map,
                              float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = moved(a, curvedDepth(src[i], i, depth), map);
}

void moveInRangeByCurvedDepth(const float* a, const float* src, const Vec::CurvedDepth& depth,
                              const Vec::RangeMap& map, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = moved(a[i], curvedDepth(src[i], i, depth), map);
}

// ---- shifter carriers ----

void quadratureCarriers(const float* p, float turn, float* cosine, float* sine, Size n)
{
    // The sine is the cosine a quarter cycle later: if turn is two pi, p = 0.25 gives cosine 0 and
    // sine 1. Whole cycles are removed before multiplying, so a large phase does not cost
    // precision in the angle.
    for (Size i = 0; i < n; ++i)
    {
        const float shifted = p[i] + -0.25f;
        cosine[i] = std::cos((p[i] - std::trunc(p[i])) * turn);
        sine[i] = std::cos((shifted - std::trunc(shifted)) * turn);
    }
}

// ---- gate ----

void gatePair(const Vec::GateLane lanes[2], const float gains[2], float zeroThreshold, bool closed[2], float gain[2],
              Size n)
{
    for (Size l = 0; l < 2; ++l)
    {
        const Vec::GateLane& g = lanes[l];
        // A stride of 0 lets one value serve the whole block; a stride of 1 reads one per sample.
        const auto at = [](const Vec::LaneSamples& v, Size k) { return v.samples[k * v.stride]; };
        unsigned c = closed[l] ? 1u : 0u;
        float s = gain[l];
        for (Size k = 0; k < n; ++k)
        {
            const float theta = at(g.threshold, k);
            const unsigned opens = g.level[k] > theta - at(g.hysteresis, k) ? 1u : 0u;
            const unsigned shuts = g.level[k] < theta ? 1u : 0u;
            // c is 1 while the lane is closed. A closed lane looks at opens and an open one at
            // shuts, without branching. With threshold -40 and hysteresis -6, a closed lane opens
            // above -34 and an open one shuts below -40; in between the state stays. A NaN level
            // sets neither flag, so the state stays then too.
            c = (c & (opens ^ 1u)) | ((c ^ 1u) & shuts);
            // gains[0] is the target while open and gains[1] while closed.
            const float d = gains[c] - s;
            const float w = -at(g.down, k);
            const float u = at(g.up, k);
            // The move toward the target is held between -down and up, a straight ramp that does
            // not overshoot: from 0 to 1 with up 0.25 the gain goes 0.25, 0.5, 0.75, 1.
            const float m = d < w ? w : d;
            s += m < u ? m : u;
            // Ends a fade at an exact zero; the negated test sends a NaN gain there as well.
            if (!(std::fabs(s) > zeroThreshold)) s = 0.0f;
            g.x[k] = g.x[k] * s;
        }
        closed[l] = c != 0u;
        gain[l] = s;
    }
}

// ---- limiter ----

// The routines in turn, sample by sample (`quiet` is a shortcut only, not used here).
float limit(float* const* channels, Size count, const Vec::LimiterStep& step, float state, Size n)
{
    // g is the gain in decibels, zero or below once a sample has been handled, and one gain serves
    // all channels so their balance is kept. With no channels the state is returned as it came.
    float g = state;
    for (Size i = 0; count > 0 && i < n; ++i)
    {
        float p = std::fabs(channels[0][i]);
        for (Size c = 1; c < count; ++c)
        {
            const float x = std::fabs(channels[c][i]);
            p = p > x ? p : x;
        }
        float r;
        decibelsOfPeaks(&p, &r, 1);
        // The headroom below the threshold, held at 0 or less by the clip after it. With threshold
        // -6, a 0 dB peak gives -6 and a -12 dB peak gives 6, which becomes 0.
        r = r * -1.0f + step.threshold;
        clip(&r, std::numeric_limits<float>::lowest(), 0.0f, &r, 1);
        // Gain falls at once but rises by a share of the distance: from -6 with increment 0.5 and
        // no peaks over the threshold it goes -3, then -1.5.
        if (r > g) r = g + (r - g) * step.increment;
        g = r;
        // Undoes decibelsOfPeaks: -20 dB gives exp(-2.3026), about 0.1.
        float factor = g * 0.115129254758358f;
        exp(&factor, &factor, 1);
        for (Size c = 0; c < count; ++c)
        {
            const float y = channels[c][i] * factor;
            clip(&y, -step.ceiling, step.ceiling, &channels[c][i], 1);
        }
    }
    return g;
}

namespace
{
// limitGrouped's glide for groups of sixteen: q^1 .. q^16 less 1 (rounded once), q^16 and q^16 - 1.
struct Sixteens
{
    // whole already holds 1 when this body runs, through its member initialiser, and ends as q^16.
    // For increment 0.5 the first entries are -0.5 and -0.75. The 1 is subtracted in double
    // because powers close to 1 would lose most of their digits in a float difference.
    explicit Sixteens(float increment)
    {
        const double q = 1.0 - static_cast<double>(increment);
        for (Size l = 0; l < 16; ++l)
        {
            whole *= q;
            lessOne[l] = static_cast<float>(whole - 1.0);
        }
        wholeLessOne = whole - 1.0;
    }
    float lessOne[16];
    double whole = 1.0;
    double wholeLessOne = 0.0;
};

// The glide's state between groups.
struct Glided
{
    float g;
    // The gain in decibels before rounding to float. It has meaning while inRun is true, and g is
    // then its rounded copy.
    double run = 0.0;
    bool inRun = false;
    // The linear gain factor that belongs to run. It can be used as it stands while chained is
    // true; otherwise it has to be worked out afresh with exp.
    double start = 1.0;
    bool chained = false;
};

// Going on from a call that ended with a run and returned this g.
Glided adopted(const Vec::LimiterRun* carried, float state, float increment)
{
    Glided s{state};
    // The run is taken up if rounding it gives exactly the bits of state, which shows that state
    // is what that run ended on, and if the increment is the same, as the powers depend on it.
    // Otherwise the glide starts from state alone.
    if (carried != nullptr && carried->held && carried->inRun &&
        std::bit_cast<std::uint32_t>(static_cast<float>(carried->run)) == std::bit_cast<std::uint32_t>(state) &&
        std::bit_cast<std::uint32_t>(carried->increment) == std::bit_cast<std::uint32_t>(increment))
    {
        s.run = carried->run;
        s.inRun = true;
        s.start = carried->start;
        s.chained = carried->chained;
    }
    return s;
}

// Sixteen samples of each channel from x[c] + at, glided in closed form where every peak is quiet and the glide is
// fine enough: returns whether they were (else nothing changed).
bool glideQuietSixteen(float* const* x, Size at, Size count, const Vec::LimiterStep& step, const Sixteens& glide,
                       Glided& s)
{
    // A glide needs a finite gain below zero. At 0 there is nothing to recover from, and the
    // comparisons also turn away -inf and NaN.
    if (!(s.inRun || (s.g < 0.0f && s.g >= std::numeric_limits<float>::lowest()))) return false;
    constexpr double kToExponent = static_cast<double>(0.115129254758358f);
    bool quiet = true;
    for (Size k = 0; k < 16 && quiet; ++k)
    {
        float p = std::fabs(x[0][at + k]);
        for (Size c = 1; c < count; ++c)
        {
            const float v = std::fabs(x[c][at + k]);
            p = p > v ? p : v;
        }
        quiet = p <= step.quiet;
    }
    const double from = s.inRun ? s.run : static_cast<double>(s.g);
    const double exponent = from * kToExponent;
    const double stepOf16 = exponent * glide.wholeLessOne;
    // Both tests come before the first write, which is what lets a false return leave samples and
    // state alone. The bound on the exponent's change keeps the quadratic below good to about
    // 8e-8, near float rounding.
    if (!quiet || !(std::fabs(stepOf16) <= 0x1p-7)) return false;
    if (!s.chained) s.start = std::exp(exponent);
    const float distance = static_cast<float>(exponent), atStart = static_cast<float>(s.start);
    for (Size k = 0; k < 16; ++k)
    {
        // After k + 1 samples the exponent has shrunk to exponent * q^(k + 1), so the factor is
        // the starting one times exp(y), with y the change so far. The quadratic stands in for
        // that exp.
        const float y = distance * glide.lessOne[k];
        const float factor = atStart * ((y * 0.5f + 1.0f) * y + 1.0f);
        for (Size c = 0; c < count; ++c)
        {
            const float v = x[c][at + k] * factor;
            clip(&v, -step.ceiling, step.ceiling, &x[c][at + k], 1);
        }
    }
    // Carries the factor across the sixteen samples with a fourth-order series for exp(stepOf16),
    // so the next group needs no exp. The higher order and the double keep errors from growing
    // along a chain.
    s.start *= (((stepOf16 * (1.0 / 24.0) + 1.0 / 6.0) * stepOf16 + 0.5) * stepOf16 + 1.0) * stepOf16 + 1.0;
    s.chained = true;
    s.run = from * glide.whole;
    s.inRun = true;
    s.g = static_cast<float>(s.run);
    return true;
}
} // namespace

// The same limiter as limit, worked in groups. While no peak passes the threshold, each recovery
// step is just g times q, so several steps can be taken at once as powers of q. Sixteen quiet
// samples are tried first, then four, then single samples at the end of the block. Rounding can
// differ slightly from limit.
float limitGrouped(float* const* channels, Size count, const Vec::LimiterStep& step, float state, Size n,
                   Vec::LimiterRun* carried)
{
    const double q = 1.0 - static_cast<double>(step.increment);
    double power[4] = {q, 0.0, 0.0, 0.0};
    for (int k = 1; k < 4; ++k)
        power[k] = power[k - 1] * q;
    const Sixteens sixteens(step.increment);
    Glided s = adopted(carried, state, step.increment);
    // References into s, so that this loop and glideQuietSixteen share one state.
    float& g = s.g;
    double& run = s.run;
    bool& inRun = s.inRun;
    bool& chained = s.chained;
    for (Size i = 0; count > 0 && i < n;)
    {
        if (i % 16 == 0 && i + 16 <= n && glideQuietSixteen(channels, i, count, step, sixteens, s))
        {
            i += 16;
            continue;
        }
        // The sixteen samples from here are done in smaller groups, which move run without moving
        // start, so the next glide has to begin with a fresh exp.
        if (i % 16 == 0) chained = false;
        const Size width = i + 4 <= n ? 4 : 1;
        float r[4];
        bool flat = true;
        for (Size k = 0; k < width; ++k)
        {
            float p = std::fabs(channels[0][i + k]);
            for (Size c = 1; c < count; ++c)
            {
                const float x = std::fabs(channels[c][i + k]);
                p = p > x ? p : x;
            }
            decibelsOfPeaks(&p, &r[k], 1);
            r[k] = r[k] * -1.0f + step.threshold;
            clip(&r[k], std::numeric_limits<float>::lowest(), 0.0f, &r[k], 1);
            flat = flat && r[k] >= 0.0f;
        }
        // r is at most 0 after its clip, so flat means that all four targets are exactly 0 and the
        // gain purely recovers.
        if (width == 4 && flat && (inRun || (g < 0.0f && g >= std::numeric_limits<float>::lowest())))
        {
            // Within a run each group goes on from the double value, so the float rounding of g is
            // not fed back.
            const double from = inRun ? run : static_cast<double>(g);
            for (int k = 0; k < 4; ++k)
                r[k] = static_cast<float>(from * power[k]);
            run = from * power[3];
            inRun = true;
            g = r[3];
        }
        else
        {
            // A target below 0 or a single sample ends the run, and the next one starts from the
            // rounded g.
            inRun = false;
            for (Size k = 0; k < width; ++k)
            {
                if (r[k] > g) r[k] = g + (r[k] - g) * step.increment;
                g = r[k];
            }
        }
        for (Size k = 0; k < width; ++k)
        {
            const float x = r[k] * 0.115129254758358f;
            float factor;
            // For gains within about 0.27 dB of zero a fourth-order series replaces exp; its error
            // at the bound is about 2.5e-10, far below float precision.
            if (std::fabs(x) <= 0x1p-5f)
            {
                float p = x * (1.0f / 24.0f) + 1.0f / 6.0f;
                p = p * x + 0.5f;
                p = p * x + 1.0f;
                factor = p * x + 1.0f;
            }
            else
            {
                factor = x;
                exp(&factor, &factor, 1);
            }
            for (Size c = 0; c < count; ++c)
            {
                const float y = channels[c][i + k] * factor;
                clip(&y, -step.ceiling, step.ceiling, &channels[c][i + k], 1);
            }
        }
        i += width;
    }
    if (carried != nullptr)
    {
        // Groups are counted from the start of a call, so the run carries on without a seam only
        // if this call ended on a multiple of sixteen.
        carried->held = count > 0 && n % 16 == 0;
        carried->increment = step.increment;
        carried->run = run;
        carried->start = s.start;
        carried->inRun = inRun;
        carried->chained = chained;
    }
    return g;
}

// Handles leading quiet groups of sixteen in one pass: limits the wet pair, adds the dry pair, and
// returns how many samples were done, a multiple of sixteen. Samples from there on are untouched,
// and state and carried let limiting go on at that point. wet changes only if keepWet is set.
Size limitGroupedAddPair(float* wet0, const float* dry0, float* out0, float* wet1, const float* dry1, float* out1,
                         const Vec::LimiterStep& step, float& state, Size n, Vec::LimiterRun& carried, bool keepWet)
{
    // With q^16 between 0 and 1 and a gain below 0 dB, the factor does not pass 1 beyond rounding,
    // and the small margin under the ceiling covers that rounding. The clip inside the glide then
    // leaves each sample as it is.
    const Sixteens sixteens(step.increment);
    // Where the ceiling could clip a limited sample, nothing.
    if (!(sixteens.whole >= 0.0 && sixteens.whole <= 1.0 && step.quiet >= 0.0f &&
          step.quiet <= step.ceiling * (1.0f - 0x1p-12f)))
        return 0;
    Glided s = adopted(&carried, state, step.increment);
    Size i = 0;
    for (; i + 16 <= n; i += 16)
    {
        // Every magnitude at most quiet (limitGrouped's peak may pass a NaN by, and its clip then bites).
        bool quiet = true;
        for (Size k = i; k < i + 16; ++k)
            quiet = quiet && std::fabs(wet0[k]) <= step.quiet && std::fabs(wet1[k]) <= step.quiet;
        if (!quiet) break;
        // The glide works in place, so it runs on copies and leaves the wet input as it was unless
        // it is to be kept.
        float limited[2][16];
        std::copy(wet0 + i, wet0 + i + 16, limited[0]);
        std::copy(wet1 + i, wet1 + i + 16, limited[1]);
        float* x[2] = {limited[0], limited[1]};
        if (!glideQuietSixteen(x, 0, 2, step, sixteens, s)) break;
        add(limited[0], dry0 + i, out0 + i, 16);
        add(limited[1], dry1 + i, out1 + i, 16);
        if (keepWet)
        {
            std::copy(limited[0], limited[0] + 16, wet0 + i);
            std::copy(limited[1], limited[1] + 16, wet1 + i);
        }
    }
    // With no group done, state and carried stay as given. Otherwise the last finished group was a
    // glide ending on a multiple of sixteen, so both the run and the hold are marked true; a group
    // refused after it did not alter s.
    if (i != 0)
    {
        state = s.g;
        carried = {s.run, s.start, step.increment, true, s.chained, true};
    }
    return i;
}

// ---- modulation ----
void cube(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        // The square of a float is exact in double, so the result is rounded to float once instead
        // of after each product.
        const double x = static_cast<double>(a[i]);
        out[i] = static_cast<float>(x * x * x);
    }
}

// Uses x * sqrt(x) in place of a general power: 4 gives 4 * 2 = 8. A negative input gives NaN.
void powThreeHalves(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const double x = static_cast<double>(a[i]);
        out[i] = static_cast<float>(x * std::sqrt(x));
    }
}

// ---- drive ----

void tanhDrive(const float* a, const float* drive, float* out, float* normalisers, Size n)
{
    // Keeps each tanh(k) so that tanhDriveNormalised can shape another signal with the same drive
    // without working it out again.
    for (Size i = 0; i < n; ++i)
    {
        const float k = drive[i] * 10.0f + 0.5f;
        const float x = std::tanh(a[i] * k);
        normalisers[i] = std::tanh(k);
        out[i] = x / normalisers[i];
    }
}

// The normalisers have to come from the same drive values, or an input of 1 no longer comes out as
// 1.
void tanhDriveNormalised(const float* a, const float* drive, const float* normalisers, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::tanh(a[i] * (drive[i] * 10.0f + 0.5f)) / normalisers[i];
}

// level * scale plays the part of drive in the two-array tanhDrive.
void tanhDriveOfLevels(const float* a, const float* level, float scale, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float k = (level[i] * scale) * 10.0f + 0.5f;
        out[i] = std::tanh(a[i] * k) / std::tanh(k);
    }
}
// ---- modulator sources ----

float followEnvelope(float* e, const float* rise, Size riseStride, const float* fall, Size fallStride,
                     float zeroThreshold, float state, Size n)
{
    // Follows e in place with separate rates up and down: from 0, an input of 1 with rise 0.5
    // gives 0.5 and then 0.75, and an input of 0 with fall 0.1 then gives 0.675. A stride of 0
    // uses one rate for the whole block.
    float s = state;
    for (Size k = 0; k < n; ++k)
    {
        // Negative and NaN inputs count as 0 and +inf as the largest float, so one bad input
        // sample does not stay in the state.
        const float d = clipped(e[k], 0.0f, std::numeric_limits<float>::max()) - s;
        s += d * (d > 0.0f ? rise[k * riseStride] : fall[k * fallStride]);
        s = std::fabs(s) <= zeroThreshold ? 0.0f : s;
        e[k] = s;
    }
    return s;
}
// One lane of gatePair, with the same switching and ramp, but writing the gain itself to out
// instead of applying it to a signal. A change to the rule in one belongs in the other as well.
void gateRamp(const float* level, const Vec::LaneSamples& threshold, const Vec::LaneSamples& hysteresis,
              const Vec::LaneSamples& up, const Vec::LaneSamples& down, const float gains[2], float zeroThreshold,
              bool& closed, float& gain, float* out, Size n)
{
    const auto at = [](const Vec::LaneSamples& v, Size k) { return v.samples[k * v.stride]; };
    unsigned c = closed ? 1u : 0u;
    float s = gain;
    for (Size k = 0; k < n; ++k)
    {
        const float theta = at(threshold, k);
        const unsigned opens = level[k] > theta - at(hysteresis, k) ? 1u : 0u;
        const unsigned shuts = level[k] < theta ? 1u : 0u;
        c = (c & (opens ^ 1u)) | ((c ^ 1u) & shuts);
        const float d = gains[c] - s;
        const float w = -at(down, k);
        const float u = at(up, k);
        const float m = d < w ? w : d;
        s += m < u ? m : u;
        if (!(std::fabs(s) > zeroThreshold)) s = 0.0f;
        out[k] = s;
    }
    closed = c != 0u;
    gain = s;
}

void cosOfScaled(const float* a, float s, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float x = a[i] * s;
        out[i] = std::cos(x);
    }
}

// The bounds are in input units: a = 3 with bounds 0 to 1, s = 2 and o = 0.5 gives 1 * 2 + 0.5 =
// 2.5.
void clipScaleOffset(const float* a, float low, float high, float s, float o, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float x = a[i] > low ? a[i] : low; // NaN becomes low
        const float y = x < high ? x : high;
        out[i] = y * s + o;
    }
}

// Keeps the sign of the sum, as fractionalPart does: -0.5 with offset 0.25 gives -0.25, not 0.75.
void offsetFractionalPart(const float* a, float o, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float y = a[i] + o;
        out[i] = y - std::trunc(y);
    }
}

void addFractionalPart(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float y = a[i] + b[i];
        out[i] = y - std::trunc(y);
    }
}

// The brackets set the order of the additions and with it the rounding. A null b means that r is
// added to each sample instead.
void rampFractionalPart(const float* a, float p, float q, const float* b, float r, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float y = ((a[i] + p) + q) + (b != nullptr ? b[i] : r);
        out[i] = y - std::trunc(y);
    }
}

void scaleOffsetFractionalPart(const float* a, float s, float o, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float y = a[i] * s + o;
        out[i] = y - std::trunc(y);
    }
}

// ---- pitch shifter reads ----

void windowedReadPair(const float* delayA, const float* delayB, const float* windowA, const float* windowB,
                      float samplesPerMs, const Vec::CircularRead& read, const float* table, Size tableSize,
                      float* out, Size n)
{
    // Both delays are in milliseconds and are scaled before the clip, so the limits in read are in
    // samples. The two heads share the index i, hence the same write position, and differ in delay
    // and window alone.
    for (Size i = 0; i < n; ++i)
    {
        // An empty table reads zeros, as linearRead leaves them.
        float a = 0.0f, b = 0.0f;
        if (tableSize > 0)
        {
            a = tableRead(table, tableSize,
                          circularPosition(clipped(delayA[i] * samplesPerMs, read.low, read.high), i, read));
            b = tableRead(table, tableSize,
                          circularPosition(clipped(delayB[i] * samplesPerMs, read.low, read.high), i, read));
        }
        out[i] = a * windowA[i] + b * windowB[i];
    }
}

// ---- gate levels ----

void decibelsOfMagnitudesBetween(const float* a, float quiet, float loud, float* out, Size n)
{
    // Skips the logarithm outside quiet to loud and writes an extreme instead, which still
    // compares correctly with a threshold inside that range. With bounds 0.001 and 1, 0.0005 gives
    // the lowest float, 0.1 gives -20 and 2 the largest. NaN is treated as quiet.
    for (Size i = 0; i < n; ++i)
    {
        const float m = std::fabs(a[i]);
        if (!(m >= quiet))
            out[i] = std::numeric_limits<float>::lowest();
        else if (m > loud)
            out[i] = std::numeric_limits<float>::max();
        else
            decibelsOfMagnitudes(a + i, out + i, 1);
    }
}

// ---- input checks ----
bool allFinite(const float* a, Size n)
{
    for (Size i = 0; i < n; ++i)
        if (!std::isfinite(a[i])) return false;
    return true;
}

bool allFinitePair(const float* a, const float* b, Size n)
{
    return allFinite(a, n) && allFinite(b, n);
}

// ---- stepped indices ----
void roundClipExtent(const float* a, float low, float high, float* out, Size n, float& lowest, float& highest)
{
    // Rounds before clipping, so a bound that is not whole can itself appear in out. The extent is
    // taken after the clip, which has already replaced NaN by low. {1.5, 7.2} within 0 to 5 gives
    // {2, 5}, lowest 2 and highest 5. For an empty block lowest is the largest float and highest
    // the lowest one.
    roundToNearest(a, out, n);
    clip(out, low, high, out, n);
    lowest = minValue(out, n);
    highest = maxValue(out, n);
}
} // namespace Korvel::DSP::VecReference
