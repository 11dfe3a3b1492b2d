#pragma once

#include "dsp/framework/BlockDataWithInOut.h"

namespace Korvel::DSP
{
// The record of a synth engine: it writes its voices into the bus in place.
class SynthEngineData : public BlockDataWithInOut
{
};
} // namespace Korvel::DSP
