/*
 * Generates the signals that tests feed to blocks and measures a single frequency in what comes
 * out. Generation and measurement share one phase convention, that of a sine starting at sample 0,
 * so the amplitude and phase given to sine() can be compared directly with those from
 * measureTone().
 */
#include "support/Signals.h"

#include <cmath>
#include <numbers>
#include <random>

namespace Korvel::Test
{
std::vector<float> sine(double frequency, double sampleRate, unsigned long n, double amplitude, double phase)
{
    std::vector<float> x(n);
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (unsigned long i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(w * static_cast<double>(i) + phase));
    return x;
}

std::vector<float> impulse(unsigned long n, unsigned long at, float height)
{
    std::vector<float> x(n, 0.0f);
    // A position at or past the end leaves the signal silent.
    if (at < n) x[at] = height;
    return x;
}

std::vector<float> step(unsigned long n, unsigned long at, float from, float to)
{
    std::vector<float> x(n);
    for (unsigned long i = 0; i < n; ++i)
        x[i] = i < at ? from : to;
    return x;
}

std::vector<float> ramp(unsigned long n, float start, float increment)
{
    std::vector<float> x(n);
    // Each value is computed from its index instead of being summed up, so rounding errors do not
    // build up along the ramp.
    for (unsigned long i = 0; i < n; ++i)
        x[i] = start + static_cast<float>(i) * increment;
    return x;
}

std::vector<float> uniformNoise(unsigned long n, std::uint32_t seed, float low, float high)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(low, high);
    std::vector<float> x(n);
    for (auto& v : x)
        v = d(rng);
    return x;
}

Tone measureTone(const float* x, unsigned long n, double frequency, double sampleRate)
{
    // Without this, n - 1 would wrap around and the amplitude would be divided by zero.
    if (n == 0) return {};
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double k = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (unsigned long i = 0; i < n; ++i)
    {
        const double s = static_cast<double>(x[i]) + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // y = s1 - e^(-jw) s2 = sum x[i] e^(jw(n-1-i)); the DFT term is X = e^(-jw(n-1)) y.
    const double yRe = s1 - std::cos(w) * s2;
    const double yIm = std::sin(w) * s2;
    const double turn = -w * static_cast<double>(n - 1);
    const double re = yRe * std::cos(turn) - yIm * std::sin(turn);
    const double im = yRe * std::sin(turn) + yIm * std::cos(turn);
    // For x = A cos(wi + t), X = n A / 2 e^(jt); a sine is a cosine delayed by a quarter turn.
    const bool edge = std::abs(std::sin(w)) < 1.0e-12; // DC or Nyquist: no quadrature part
    Tone tone;
    // A constant 0.5 has w = 0 and re = 0.5 n, so factor 1 returns 0.5. Elsewhere half of a sine's
    // energy sits at the negative frequency, hence the factor 2.
    tone.amplitude = std::hypot(re, im) * (edge ? 1.0 : 2.0) / static_cast<double>(n);
    // The quarter turn can push the angle up to 1.5 pi; the wrap brings that to -pi / 2.
    tone.phase = phaseDifference(std::atan2(im, re) + std::numbers::pi / 2.0, 0.0);
    return tone;
}

double phaseDifference(double a, double b)
{
    double d = std::remainder(a - b, 2.0 * std::numbers::pi);
    // std::remainder can return either end of [-pi, pi]; moving -pi to pi gives half a turn a
    // single representation.
    if (d <= -std::numbers::pi) d += 2.0 * std::numbers::pi;
    return d;
}
} // namespace Korvel::Test
