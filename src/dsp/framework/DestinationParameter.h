#pragma once

#include "dsp/framework/ListParameter.h"

namespace Korvel::DSP
{
// Chooses a modulation destination among the IDs of the modulatable parameters.
class DestinationParameter : public ListParameter
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kDestination;

    using ListParameter::ListParameter;

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
