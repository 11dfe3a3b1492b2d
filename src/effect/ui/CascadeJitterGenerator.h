#pragma once

#include <cstdint>

// The cascade's own random numbers for the sideways walk of its dots. Not the C library's rand(): that
// one is a single sequence shared with everything else in the host, behind a process-wide lock. Seedable,
// so a test can fix the walk. Message thread (one instance per display).
class CascadeJitterGenerator
{
public:
    explicit CascadeJitterGenerator(std::uint64_t seed = 0) : state(seed) {}

    void setSeed(std::uint64_t seed) { state = seed; }

    // Uniform in [0, 1), 24 bits.
    float next()
    {
        // splitmix64: any seed, zero included, gives a full-period sequence.
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
    }

private:
    std::uint64_t state;
};
