#pragma once

#include "dsp/framework/Nullable.h"

namespace Korvel::DSP
{
// The parameter ids of one destination slot.
struct ModulationNodeParameters
{
    Nullable<unsigned long> visualizer;  // where the node's depth is shown
    Nullable<unsigned long> source;      // source choice; routed to the manager
    Nullable<unsigned long> destination; // destination choice; routed to the manager
    Nullable<unsigned long> amount;      // read every block
    Nullable<unsigned long> curve;       // read every block
    Nullable<unsigned long> polarity;    // "Bipolar" (0) / "Unipolar" (1)
    Nullable<unsigned long> stereo;      // "Mono" (0) / "Stereo" (1)
    Nullable<unsigned long> multiplier;  // switch: depth times 0.01
};
} // namespace Korvel::DSP
