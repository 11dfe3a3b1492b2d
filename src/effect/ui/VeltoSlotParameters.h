#pragma once

#include "effect/engine/VeltoParamEnum.h"

#include <array>
#include <cstdint>

// The destination slots' parameters that the editor decorates: the modulators in the order Lfo1, Lfo2,
// Lfo3, EnvelopeFollower1, EnvelopeFollower2, Macro1, Macro2, GateModulator, slots 1 to 4 of each. A slot's
// seven parameters are consecutive: Stereo, Polarity and Curve sit 1, 2 and 3 before its Multiplier.
namespace VeltoSlotParameters
{
using Table = std::array<std::uint32_t, 32>;

inline constexpr Table multiplier = {
    Lfo1Multiplier1,
    Lfo1Multiplier2,
    Lfo1Multiplier3,
    Lfo1Multiplier4,
    Lfo2Multiplier1,
    Lfo2Multiplier2,
    Lfo2Multiplier3,
    Lfo2Multiplier4,
    Lfo3Multiplier1,
    Lfo3Multiplier2,
    Lfo3Multiplier3,
    Lfo3Multiplier4,
    EnvelopeFollower1Multiplier1,
    EnvelopeFollower1Multiplier2,
    EnvelopeFollower1Multiplier3,
    EnvelopeFollower1Multiplier4,
    EnvelopeFollower2Multiplier1,
    EnvelopeFollower2Multiplier2,
    EnvelopeFollower2Multiplier3,
    EnvelopeFollower2Multiplier4,
    Macro1Multiplier1,
    Macro1Multiplier2,
    Macro1Multiplier3,
    Macro1Multiplier4,
    Macro2Multiplier1,
    Macro2Multiplier2,
    Macro2Multiplier3,
    Macro2Multiplier4,
    GateModulatorMultiplier1,
    GateModulatorMultiplier2,
    GateModulatorMultiplier3,
    GateModulatorMultiplier4,
};

constexpr Table before(std::uint32_t offset)
{
    Table table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = multiplier[i] - offset;
    return table;
}

inline constexpr Table stereo = before(1);
inline constexpr Table polarity = before(2);
inline constexpr Table curve = before(3);
} // namespace VeltoSlotParameters
