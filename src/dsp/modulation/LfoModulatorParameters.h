#pragma once

#include "dsp/framework/Nullable.h"

namespace Korvel::DSP
{
// The parameter ids of one LFO source; unset ids are not read.
struct LfoModulatorParameters
{
    Nullable<unsigned long> visualizer;
    Nullable<unsigned long> freeRate;
    Nullable<unsigned long> syncRate;
    Nullable<unsigned long> phase;
    Nullable<unsigned long> timeOffset;
    Nullable<unsigned long> offset;
    Nullable<unsigned long> curve;
    Nullable<unsigned long> smooth;
    Nullable<unsigned long> reset;
    Nullable<unsigned long> waveform;
    Nullable<unsigned long> perVoice;
    Nullable<unsigned long> syncMode;
    Nullable<unsigned long> noTriplets;
};
} // namespace Korvel::DSP
