#pragma once

#include <cmath>

namespace Korvel::DSP
{
// Whether a value a host hands back, `theirs`, is `ours` as the host carries it. A host keeps a parameter in
// normalised terms, so our value comes back as denormalise(normalise(ours)), a rounding step off where the
// conversions round (a frequency on a logarithmic range): once for a host value read back, twice for a value
// we told the host (its parameter keeps the plain value and hands it on normalised again). Equal values are
// ours too. A value that is not finite is ours only where it is equal, so NaN never is.
template <typename Normalise, typename Denormalise>
bool roundTripEqual(float ours, float theirs, Normalise&& normalise, Denormalise&& denormalise)
{
    constexpr int kTrips = 2;
    if (theirs == ours) return true;
    if (!std::isfinite(ours) || !std::isfinite(theirs)) return false;
    float carried = ours;
    for (int trip = 0; trip < kTrips; ++trip)
    {
        carried = denormalise(normalise(carried));
        if (theirs == carried) return true;
    }
    return false;
}
} // namespace Korvel::DSP
