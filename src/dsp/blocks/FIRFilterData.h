#pragma once

#include "dsp/framework/BlockDataWithInOut.h"

namespace Korvel::DSP
{
// `bus` is filtered in place with a `length`-tap window.
class FIRFilterData : public BlockDataWithInOut
{
public:
    unsigned long length = 0;
};
} // namespace Korvel::DSP
