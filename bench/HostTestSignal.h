// jucebench's generated test signal, for counting what bench/compare-peers times: pink noise with a
// tremolo (left 4 Hz, right 3 Hz, independent noise) plus a repeating phrase of eight plucked notes, the
// right channel's 125 ms later, scaled to a peak of -10.6 dBFS (its `noise` signal). Its `tail` signal is
// the first five seconds of the same at -1 dBFS, then exact zeros: loud enough that the wet echoes pass the
// output limiter's ceiling.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace HostTestSignal
{
struct Rng
{
    explicit Rng(std::uint64_t seed) : s(seed) {}
    std::uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 32);
    }
    float bipolar() { return static_cast<float>(static_cast<double>(next()) / 2147483648.0 - 1.0); }
    std::uint64_t s;
};

inline void pink(float* out, std::size_t n, std::uint64_t seed)
{
    Rng r(seed);
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = r.bipolar();
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        out[i] = static_cast<float>((b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362) * 0.11);
        b6 = w * 0.115926;
    }
}

inline void addPlucks(float* out, std::size_t n, double rate, std::size_t offset, float gain, std::uint64_t seed)
{
    const double notes[] = {110.0, 130.81, 164.81, 196.0, 220.0, 164.81, 146.83, 130.81};
    const auto length = static_cast<std::size_t>(0.5 * rate), fade = static_cast<std::size_t>(0.05 * rate);
    Rng r(seed);
    std::vector<float> line;
    for (std::size_t start = offset, k = 0; start < n; start += length, ++k)
    {
        const int period = std::max(2, static_cast<int>(std::lround(rate / notes[k % 8])));
        line.assign(static_cast<std::size_t>(period), 0.0f);
        for (auto& v : line)
            v = r.bipolar();
        int index = 0;
        for (std::size_t i = 0; i < length && start + i < n; ++i)
        {
            const int next = (index + 1) % period;
            const float y = line[static_cast<std::size_t>(index)];
            line[static_cast<std::size_t>(index)] = 0.996f * 0.5f * (y + line[static_cast<std::size_t>(next)]);
            index = next;
            const float envelope =
                i > length - fade ? static_cast<float>(length - i) / static_cast<float>(fade) : 1.0f;
            out[start + i] += gain * envelope * y;
        }
    }
}

inline float peak(const std::vector<std::vector<float>>& x, std::size_t n)
{
    float p = 0.0f;
    for (const auto& channel : x)
        for (std::size_t i = 0; i < n && i < channel.size(); ++i)
            p = std::max(p, std::fabs(channel[i]));
    return p;
}

inline void applyGain(std::vector<std::vector<float>>& x, std::size_t n, float gain)
{
    for (auto& channel : x)
        for (std::size_t i = 0; i < n && i < channel.size(); ++i)
            channel[i] *= gain;
}

inline float decibelsToGain(float dB) { return std::pow(10.0f, dB * 0.05f); }

// Stereo, `seconds` long: `noise` at -10.6 dBFS peak.
inline std::vector<std::vector<float>> noise(double rate, double seconds)
{
    const auto n = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<std::vector<float>> x(2, std::vector<float>(n));
    const double tremolo[2] = {4.0, 3.0}, depth[2] = {0.8, 0.7};
    for (std::size_t c = 0; c < 2; ++c)
    {
        float* y = x[c].data();
        pink(y, n, 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(c) * 1234567ull);
        for (std::size_t i = 0; i < n; ++i)
            y[i] *= static_cast<float>(
                0.126 * (1.0 - depth[c] * 0.5 *
                                   (1.0 - std::cos(6.283185307179586 * tremolo[c] * static_cast<double>(i) / rate))));
        addPlucks(y, n, rate, c == 0 ? 0 : static_cast<std::size_t>(0.125 * rate), 0.5f, 0xC0FFEEull);
    }
    const float p = peak(x, n);
    if (p > 0.0f) applyGain(x, n, decibelsToGain(-10.6f) / p);
    return x;
}

// `tail`: the first `loudSeconds` of `noise` at -1 dBFS peak, then zeros.
inline std::vector<std::vector<float>> tail(double rate, double seconds, double loudSeconds = 5.0)
{
    auto x = noise(rate, seconds);
    const std::size_t n = x[0].size();
    const std::size_t loud = std::min(n, static_cast<std::size_t>(std::llround(loudSeconds * rate)));
    const float p = peak(x, loud);
    if (p > 0.0f) applyGain(x, loud, decibelsToGain(-1.0f) / p);
    for (auto& channel : x)
        std::fill(channel.begin() + static_cast<long>(loud), channel.end(), 0.0f);
    return x;
}
} // namespace HostTestSignal
