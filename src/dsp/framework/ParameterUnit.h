#pragma once

namespace Korvel::DSP
{
// Chooses a parameter's default value text and text parser.
enum class ParameterUnit : int
{
    None = 0,
    Percent = 1,
    Seconds = 2,
    Milliseconds = 3,
    Rate = 4,
    Hertz = 5,
    Semitones = 6,
    Decibels = 7,
};
} // namespace Korvel::DSP
