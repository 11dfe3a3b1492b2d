#pragma once

#include <cstdint>
#include <vector>

namespace Korvel::Test
{
// Test signals, computed in double precision and stored as float.
std::vector<float> sine(double frequency, double sampleRate, unsigned long n, double amplitude = 1.0,
                        double phase = 0.0);
std::vector<float> impulse(unsigned long n, unsigned long at = 0, float height = 1.0f);
// `from` before sample `at`, `to` from it on.
std::vector<float> step(unsigned long n, unsigned long at, float from = 0.0f, float to = 1.0f);
// start + i * increment
std::vector<float> ramp(unsigned long n, float start, float increment);
// Uniform in [low, high), the same for the same seed.
std::vector<float> uniformNoise(unsigned long n, std::uint32_t seed, float low = -1.0f, float high = 1.0f);

// Amplitude and phase of one frequency in a signal, such that x[i] ~ amplitude * sin(w i + phase),
// w = 2 pi frequency / sampleRate. Exact for a sine that fills whole periods of the window.
struct Tone
{
    double amplitude = 0.0;
    double phase = 0.0; // radians, in (-pi, pi]
};

// Goertzel probe over x[0 .. n).
Tone measureTone(const float* x, unsigned long n, double frequency, double sampleRate);
// a - b wrapped to (-pi, pi].
double phaseDifference(double a, double b);
} // namespace Korvel::Test
