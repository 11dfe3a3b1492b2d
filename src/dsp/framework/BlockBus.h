#pragma once

#include "dsp/framework/ValueContainer.h"

namespace Korvel::DSP
{
// A view of audio: per-channel buffers (or one buffer for a single-channel bus) from `offset`.
class BlockBus : public ValueContainer
{
};
} // namespace Korvel::DSP
