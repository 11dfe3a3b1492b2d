#pragma once

namespace Korvel::UI
{
// A logarithmic frequency axis: where a frequency sits across a width, and the sampling points a response
// curve is computed at. Any thread that owns it.
struct FrequencyAxis
{
    FrequencyAxis(float minimum, float maximum) { setRange(minimum, maximum); }

    // Keeps the logarithms with the bounds.
    void setRange(float minimum, float maximum);

    // w × (log10 f − logMin) / (logMax − logMin); a frequency of 0 Hz or below sits at 0, the left edge,
    // since the logarithmic axis has no place for it.
    float position(float frequency, float width) const;

    // n frequencies evenly spaced in semitones: the first at the minimum, the last one step below the
    // maximum (one per pixel column of a curve n pixels wide).
    void fillRamp(float* out, unsigned long n) const;

    float minFrequency = 20.0f;
    float maxFrequency = 20000.0f;
    float logMinFrequency = 0.0f;
    float logMaxFrequency = 0.0f;
};
} // namespace Korvel::UI
