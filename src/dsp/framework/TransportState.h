#pragma once

// Transport, copied from the host once per block by the processor; blocks only read it.
struct TransportState
{
    bool isPlaying = false;
    bool isLooping = false;
    double timeInSamples = 0.0; // samples at the host block's first sample
    double loopStart = 0.0;     // quarter notes
    double loopEnd = 0.0;       // quarter notes
};
