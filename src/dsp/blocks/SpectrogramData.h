#pragma once

#include "dsp/framework/BlockDataWithInOut.h"

namespace Korvel::DSP
{
// `bus` is analysed and left untouched.
class SpectrogramData : public BlockDataWithInOut
{
};
} // namespace Korvel::DSP
