#pragma once

#include <cstdint>

// The core's values generation as the chain last heard it, for the block its chunks come from (see
// DSPCore::getValuesGeneration). Unknown, it says nothing.
struct ValuesGeneration
{
    std::uint64_t count = 0;
    bool known = false;
};
