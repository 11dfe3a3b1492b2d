#pragma once

#include "dsp/framework/ValueContainer.h"

namespace Korvel::DSP
{
// A block input plus whether the caller connected it.
class BlockParameterBase : public ValueContainer
{
public:
    bool isSet = false;
};
} // namespace Korvel::DSP
