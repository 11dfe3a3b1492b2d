#pragma once

#include "dsp/framework/ListParameter.h"

namespace Korvel::DSP
{
// Chooses a modulation source among the modulators' names.
class SourceParameter : public ListParameter
{
public:
    using ListParameter::ListParameter;
};
} // namespace Korvel::DSP
