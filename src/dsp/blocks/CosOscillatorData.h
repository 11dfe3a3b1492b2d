/*
 * Names the oscillator's own data type, adding nothing to PhasorData.
 */
#pragma once

#include "dsp/blocks/PhasorData.h"

namespace Korvel::DSP
{
class CosOscillatorData : public PhasorData
{
};
} // namespace Korvel::DSP
