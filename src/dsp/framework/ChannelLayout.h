#pragma once

#include <cstdint>

namespace Korvel
{
// A bus's channel layout; the shell maps each to the host's channel set of that name.
enum class ChannelLayout : std::int32_t
{
    Mono = 0,
    Stereo = 1,
    Quadraphonic = 2,
    Surround50 = 3,
    Surround51 = 4,
    Surround60 = 5,
    Surround70 = 6,
    Surround71 = 7,
    Surround712 = 8,
    Surround704 = 9,
    Surround714 = 10
};
} // namespace Korvel
