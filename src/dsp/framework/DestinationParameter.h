#pragma once

#include "dsp/framework/ListParameter.h"

namespace Korvel::DSP
{
// Chooses a modulation destination among the IDs of the modulatable parameters.
class DestinationParameter : public ListParameter
{
public:
    using ListParameter::ListParameter;
};
} // namespace Korvel::DSP
