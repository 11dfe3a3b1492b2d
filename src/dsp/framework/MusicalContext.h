#pragma once

// Tempo and metre, copied from the host once per block by the processor; blocks only read it.
struct MusicalContext
{
    double bpm = 120.0;             // quarter notes per minute
    double timeSigNumerator = 4.0;
    long timeSigDenominator = 4;
    double ppqPosition = 0.0;       // quarter notes at the host block's first sample
};
