#include "dsp/blocks/Dust.h"

#include "dsp/blocks/BlockValues.h"
#include "dsp/vector/Vec.h"

#include <atomic>
#include <chrono>

namespace Korvel::DSP
{
namespace
{
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// Instances made in the same tick still start apart.
std::uint64_t freshSeed()
{
    static std::atomic<std::uint64_t> made{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return now ^ (made.fetch_add(1) * kGolden);
}
} // namespace

Dust::Dust() : state(freshSeed()) {}

std::uint32_t Dust::nextRandom(std::uint64_t& generatorState)
{
    // SplitMix64; its top 31 bits.
    std::uint64_t z = (generatorState += kGolden);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 33);
}

void Dust::processBlock(DustData& data, unsigned long n, Range<unsigned long> channels)
{
    if (mode > kModulateInput) return;
    const float* first = nullptr;
    for (unsigned long c : channels)
    {
        float* x = data.bus.channelData(c);
        if (x == nullptr) continue;
        if (copyFirstChannel && first != nullptr)
        {
            Vec::copy(first, x, n);
            continue;
        }
        if (first == nullptr) first = x;
        if (mode == kIntoSilence) Vec::clear(x, n);
        const float* densities = data.density.channelData(c);
        const float* gains = data.gain.channelData(c);
        for (unsigned long i = 0; i < n; ++i)
        {
            // In double: in float the largest draw rounds up to 2^31 and x would reach 1, so a
            // density of 4 would miss an impulse now and then.
            const double r = static_cast<double>(nextRandom(state)) * static_cast<double>(randomScale);
            const double q =
                static_cast<double>(densities != nullptr ? densities[i] : data.density.value) * 0.25;
            if (!(q > r)) continue;
            const auto t = static_cast<float>(2.0 * (0.5 - r / q));
            if (mode == kModulateInput)
                x[i] *= t * BlockValues::decibelsToGain(gains != nullptr ? gains[i] : data.gain.value) + 1.0f;
            else
                x[i] = t;
        }
    }
}
} // namespace Korvel::DSP
