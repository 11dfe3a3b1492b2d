#pragma once

namespace Korvel::DSP
{
// Plain integers on purpose: stored settings and displays pass types around as ints, and any value
// outside 0..7 designs a filter whose coefficients are all zero.
enum BiquadFilterType : int
{
    LowPass = 0,
    HighPass = 1,
    BandPass = 2,
    Notch = 3,
    Peak = 4,
    LowShelf = 5,
    HighShelf = 6,
    AllPass = 7
};
} // namespace Korvel::DSP
