#include "ui/displays/FrequencyAxis.h"

#include "dsp/vector/Vec.h"

#include <cmath>

namespace Korvel::UI
{
namespace
{
// Note numbers: 12 / ln 2 semitones per natural-log unit, from note 0 at 8.1757989 Hz.
constexpr float kSemitonesPerLog = 17.31234f;
constexpr float kInverseNoteZero = 0.1223122f;
constexpr float kNoteZero = 8.175799f;
constexpr float kLogPerSemitone = 0.05776227f;
// Where a frequency of 0 Hz or below lands on the note scale.
constexpr float kNoNote = -1500.0f;

float noteOf(float frequency)
{
    return frequency > 0.0f ? kSemitonesPerLog * std::log(kInverseNoteZero * frequency) : kNoNote;
}
} // namespace

// any thread
void FrequencyAxis::setRange(float minimum, float maximum)
{
    minFrequency = minimum;
    maxFrequency = maximum;
    logMinFrequency = std::log10(minimum);
    logMaxFrequency = std::log10(maximum);
}

// any thread
float FrequencyAxis::position(float frequency, float width) const
{
    if (!(frequency > 0.0f)) return 0.0f;
    return width * (std::log10(frequency) - logMinFrequency) / (logMaxFrequency - logMinFrequency);
}

// any thread
void FrequencyAxis::fillRamp(float* out, unsigned long n) const
{
    if (n == 0) return;
    const float noteMin = noteOf(minFrequency);
    const float step = (noteOf(maxFrequency) - noteMin) / static_cast<float>(n);
    DSP::Vec::ramp(out, noteMin, step, n);
    DSP::Vec::scale(out, kLogPerSemitone, out, n);
    DSP::Vec::exp(out, out, n);
    DSP::Vec::scale(out, kNoteZero, out, n);
}
} // namespace Korvel::UI
