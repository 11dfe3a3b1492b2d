#pragma once

namespace Korvel::UI
{
// One MIDI event of a processed block, queued for the on-screen keyboard's display.
struct EditorMidiEvent
{
    enum Type : int
    {
        noteOn = 0,
        noteOff = 1,
        pitchWheel = 2,
        modWheel = 3
    };

    int note = 0;     // note on and off; 0 otherwise
    int type = noteOn;
    float value = 0.0f; // wheels: 0..1
};
} // namespace Korvel::UI
