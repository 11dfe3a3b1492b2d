#pragma once

#include "dsp/framework/BlockParameterBase.h"

namespace Korvel::DSP
{
// The role of a block input; how `isSet` is treated is each block's own business.
enum class Requirement
{
    Mandatory = 0,
    Optional = 1
};

template <Requirement R>
class BlockParameter : public BlockParameterBase
{
public:
    static constexpr Requirement requirement = R;
};
} // namespace Korvel::DSP
