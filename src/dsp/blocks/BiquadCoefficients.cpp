/*
 * Turns a filter type, frequency, resonance and gain into five biquad coefficients by the bilinear
 * transform, and evaluates their magnitude response over lists of frequencies. Both
 * calculateParams overloads make the same match test, then either take over another object's
 * result or call design, which keeps its tangent and Q between calls. magnitudesForFrequencies
 * reads the coefficients and sampleRate the last design left, so the settings have to be
 * calculated before it runs.
 */
#include "dsp/blocks/BiquadCoefficients.h"

#include "dsp/vector/Vec.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Korvel::DSP
{
namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kSqrt2 = 1.4142135623730951;
} // namespace

void BiquadCoefficients::calculateParams(const BiquadData& settings)
{
    // current is stored ahead of the match test, so it names the latest request even when nothing
    // is redesigned.
    current = settings;
    if (settings.matches(computed)) return;
    computed = settings;
    design(settings);
    sampleRate = settings.sampleRate;
}

void BiquadCoefficients::calculateParams(const BiquadData& settings, const BiquadCoefficients& alike)
{
    current = settings;
    if (settings.matches(computed)) return;
    computed = settings;
    // Matching settings design the same coefficients (calculateParams itself keeps them on a match).
    if (settings.matches(alike.computed))
    {
        // Only the results are copied; warped and quality stay at this object's own last design.
        // They are kept with the bits they came from, so a later design still knows whether they
        // apply.
        b0 = alike.b0;
        b1 = alike.b1;
        b2 = alike.b2;
        a1 = alike.a1;
        a2 = alike.a2;
    }
    else
        design(settings);
    sampleRate = settings.sampleRate;
}

void BiquadCoefficients::design(const BiquadData& s)
{
    // Comparing bits lets a repeated NaN reuse its result, which == would not. The known flags are
    // needed because 0 is a possible setting: a resonance of 0 dB has the same bits as the initial
    // qualityResonance, and without the flag k would be divided by the initial quality of 0.
    const std::uint32_t frequencyBits = std::bit_cast<std::uint32_t>(s.frequency);
    if (!warpedKnown || frequencyBits != warpedFrequency ||
        std::bit_cast<std::uint64_t>(s.sampleRate) != std::bit_cast<std::uint64_t>(warpedRate))
    {
        warped = std::tan(kPi * static_cast<double>(s.frequency) / s.sampleRate);
        warpedFrequency = frequencyBits;
        warpedRate = s.sampleRate;
        warpedKnown = true;
    }
    const std::uint32_t resonanceBits = std::bit_cast<std::uint32_t>(s.resonance);
    if (!qualityKnown || resonanceBits != qualityResonance)
    {
        // Decibels to a ratio: 0 gives Q = 1, 20 gives 10 and -20 gives 0.1.
        quality = Vec::exp10(0.05 * static_cast<double>(s.resonance));
        qualityResonance = resonanceBits;
        qualityKnown = true;
    }
    const double k = warped;
    const double kq = k / quality;
    const double k2 = k * k;
    // `gain >= 0` is false for NaN, which therefore takes the cut branch.
    const bool boost = s.gain >= 0.0f;
    // Only the peak and the shelves use the gain.
    const bool gained = s.type == Peak || s.type == LowShelf || s.type == HighShelf;
    // v is the size of the gain without its sign: +20 and -20 dB both give 10. The sign picks the
    // branch, and cut swaps the boost's numerator and denominator, so equal boost and cut cancel.
    const double v = gained ? Vec::exp10(std::fabs(static_cast<double>(s.gain)) / 20.0) : 0.0;
    const double p = kSqrt2 * kq;
    const double r = gained ? std::sqrt(2.0 * v) * kq : 0.0;

    double n = 0.0;
    switch (s.type)
    {
    case LowPass:
        // At a quarter of the sample rate k = 1; with Q = 1, kq = 1 and n = 1/3, so b = 1/3, 2/3,
        // 1/3, a1 = 0 and a2 = 1/3. The gain at DC is (4/3) / (4/3) = 1.
        n = 1.0 / (1.0 + kq + k2);
        b0 = k2 * n;
        b1 = 2.0 * b0;
        b2 = b0;
        a1 = 2.0 * (k2 - 1.0) * n;
        a2 = (1.0 - kq + k2) * n;
        break;
    case HighPass:
        n = 1.0 / (1.0 + kq + k2);
        b0 = n;
        b1 = -2.0 * n;
        b2 = n;
        a1 = 2.0 * (k2 - 1.0) * n;
        a2 = (1.0 - kq + k2) * n;
        break;
    case BandPass:
        n = 1.0 / (1.0 + kq + k2);
        b0 = kq * n;
        b1 = 0.0;
        b2 = -b0;
        a1 = 2.0 * (k2 - 1.0) * n;
        a2 = (1.0 - kq + k2) * n;
        break;
    case Notch:
        n = 1.0 / (1.0 + kq + k2);
        b0 = (1.0 + k2) * n;
        b1 = 2.0 * (k2 - 1.0) * n;
        b2 = b0;
        a1 = b1;
        a2 = (1.0 - kq + k2) * n;
        break;
    case Peak:
        if (boost)
        {
            n = 1.0 / (1.0 + kq + k2);
            b0 = (1.0 + v * kq + k2) * n;
            b1 = 2.0 * (k2 - 1.0) * n;
            b2 = (1.0 - v * kq + k2) * n;
            a1 = b1;
            a2 = (1.0 - kq + k2) * n;
        }
        else
        {
            n = 1.0 / (1.0 + v * kq + k2);
            b0 = (1.0 + kq + k2) * n;
            b1 = 2.0 * (k2 - 1.0) * n;
            b2 = (1.0 - kq + k2) * n;
            a1 = b1;
            a2 = (1.0 - v * kq + k2) * n;
        }
        break;
    case LowShelf:
        if (boost)
        {
            // At DC the numerator sums to 4 v k2 and the denominator to 4 k2, both times n, so the
            // low end is raised by v. At half the sample rate both sum to 4 and the gain is 1.
            n = 1.0 / (1.0 + p + k2);
            b0 = (1.0 + r + v * k2) * n;
            b1 = 2.0 * (v * k2 - 1.0) * n;
            b2 = (1.0 - r + v * k2) * n;
            a1 = 2.0 * (k2 - 1.0) * n;
            a2 = (1.0 - p + k2) * n;
        }
        else
        {
            n = 1.0 / (1.0 + r + v * k2);
            b0 = (1.0 + p + k2) * n;
            b1 = 2.0 * (k2 - 1.0) * n;
            b2 = (1.0 - p + k2) * n;
            a1 = 2.0 * (v * k2 - 1.0) * n;
            a2 = (1.0 - r + v * k2) * n;
        }
        break;
    case HighShelf:
        if (boost)
        {
            n = 1.0 / (1.0 + p + k2);
            b0 = (v + r + k2) * n;
            b1 = 2.0 * (k2 - v) * n;
            b2 = (v - r + k2) * n;
            a1 = 2.0 * (k2 - 1.0) * n;
            a2 = (1.0 - p + k2) * n;
        }
        else
        {
            // The boost's numerator is the denominator here, so its leading term is what n has to
            // divide by to keep a0 = 1.
            n = 1.0 / (v + r + k2);
            b0 = (1.0 + p + k2) * n;
            b1 = 2.0 * (k2 - 1.0) * n;
            b2 = (1.0 - p + k2) * n;
            a1 = 2.0 * (k2 - v) * n;
            a2 = (v - r + k2) * n;
        }
        break;
    case AllPass:
        n = 1.0 / (1.0 + kq + k2);
        // The numerator is the denominator in reverse order (b0 = a2, b1 = a1, b2 = 1), which
        // leaves the magnitude at 1 and changes only the phase.
        b0 = (1.0 - kq + k2) * n;
        b1 = 2.0 * (k2 - 1.0) * n;
        b2 = (1.0 + kq + k2) * n;
        a1 = b1;
        a2 = b0;
        break;
    default:
        b0 = b1 = b2 = a1 = a2 = 0.0;
        break;
    }
}

void BiquadCoefficients::magnitudesForFrequencies(const float* frequencies, float* magnitudes,
                                                  unsigned long count)
{
    if (scratch[0].data == nullptr)
        for (auto& s : scratch)
            s.allocate(kResponseChunk);

    double* c = scratch[0].data;  // cos w
    double* s = scratch[1].data;  // sin w
    double* c2 = scratch[2].data; // cos 2w
    double* s2 = scratch[3].data; // sin 2w
    double* num = scratch[4].data;
    double* den = scratch[5].data;

    // A count of 10000 runs as 4096, 4096 and 1808.
    for (unsigned long start = 0; start < count; start += kResponseChunk)
    {
        const unsigned long m = std::min(kResponseChunk, count - start);
        // w = pi * (f * 2 / sampleRate)
        Vec::floatToDouble(frequencies + start, c, m);
        Vec::scale(c, 2.0 / sampleRate, c, m);
        Vec::scale(c, kPi, c, m);
        // The sine goes first, because the cosine overwrites the angles in c.
        Vec::sin(c, s, m);
        Vec::cos(c, c, m);
        // cos 2w = c^2 - s^2, sin 2w = 2 c s
        Vec::multiply(c, c, c2, m);
        Vec::multiply(s, s, num, m);
        Vec::scale(num, -1.0, num, m);
        Vec::add(c2, num, c2, m);
        Vec::multiply(c, s, s2, m);
        Vec::scale(s2, 2.0, s2, m);

        // Real parts: b0 cos2w + b1 c + b2 and cos2w + a1 c + a2, squared.
        Vec::scale(c2, b0, num, m);
        Vec::scale(c, b1, den, m);
        Vec::add(num, den, num, m);
        Vec::offset(num, b2, num, m);
        Vec::scale(c, a1, den, m);
        Vec::add(den, c2, den, m);
        Vec::offset(den, a2, den, m);
        Vec::multiply(num, num, num, m);
        Vec::multiply(den, den, den, m);

        // Imaginary parts: b0 sin2w + b1 s and sin2w + a1 s, squared and added; c and c2 are free now.
        Vec::scale(s, b1, c, m);
        Vec::scale(s2, b0, c2, m);
        Vec::add(c2, c, c2, m);
        Vec::multiply(c2, c2, c2, m);
        Vec::add(num, c2, num, m);
        Vec::scale(s, a1, c, m);
        Vec::add(c, s2, c, m);
        Vec::multiply(c, c, c, m);
        Vec::add(den, c, den, m);

        // Numerator and denominator were both multiplied by z^2, whose magnitude is 1, so it drops
        // out of the ratio.
        Vec::sqrt(num, num, m);
        Vec::sqrt(den, den, m);
        Vec::divide(num, den, num, m);

        Vec::floatToDouble(magnitudes + start, c, m);
        Vec::multiply(c, num, c, m);
        Vec::doubleToFloat(c, magnitudes + start, m);
    }
}
} // namespace Korvel::DSP
