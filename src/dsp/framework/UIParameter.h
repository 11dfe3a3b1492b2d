#pragma once

#include "dsp/framework/ParameterBase.h"

namespace Korvel::DSP
{
// An index and an ID with no value, for controls that only show something (the modulators' visualisers).
class UIParameter : public ParameterBase
{
public:
    UIParameter(Nullable<unsigned long> index, const std::string& name) : ParameterBase(index, name, true) {}
};
} // namespace Korvel::DSP
