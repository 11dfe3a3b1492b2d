#pragma once

#include "dsp/framework/ListParameter.h"

namespace Korvel::DSP
{
// Chooses a modulation source among the modulators' names.
class SourceParameter : public ListParameter
{
public:
    static constexpr std::uint16_t kKind = ParameterBase::kSource;

    using ListParameter::ListParameter;

private:
    [[no_unique_address]] ParameterBase::Mark kindMark{*this, kKind};
};
} // namespace Korvel::DSP
