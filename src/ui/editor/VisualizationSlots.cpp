/*
 * Takes reports under the spin lock and leaves them in per-parameter slots for `drain`. Both
 * report calls go through `mark`, which lists an index in `dirty` on its first report and
 * afterwards only replaces its state.
 */
#include "ui/editor/VisualizationSlots.h"

#include <algorithm>

namespace Korvel::UI
{
// message thread
VisualizationSlots::VisualizationSlots(std::size_t parameterCount)
    : slots(parameterCount), shown(parameterCount)
{
    // Reserved here so that `push_back` under the lock never allocates.
    dirty.reserve(parameterCount);
    taken.reserve(parameterCount);
}

VisualizationSlots::Slot* VisualizationSlots::mark(Nullable<unsigned long> index, State state)
{
    if (!index.has_value() || *index >= slots.size()) return nullptr;
    auto& slot = slots[*index];
    // Each index is listed once, so the list never outgrows its reserve.
    if (slot.state == State::idle) dirty.push_back(*index);
    slot.state = state;
    return &slot;
}

// any thread (audio)
void VisualizationSlots::valuesChanged(Nullable<unsigned long> index, const float* values, unsigned long count,
                                       float displayMin, float displayMax, float displayCentre)
{
    // Null values count as zero channels and 20 channels are cut to 16, which keeps the copy
    // inside the fixed array.
    const auto n = values != nullptr ? std::min<unsigned long>(count, kMaxChannels) : 0ul;
    const juce::SpinLock::ScopedLockType lock(spin);
    auto* slot = mark(index, State::changed);
    if (slot == nullptr) return;
    std::copy_n(values, n, slot->latest.values.begin());
    slot->latest.count = n;
    slot->latest.displayMin = displayMin;
    slot->latest.displayMax = displayMax;
    slot->latest.displayCentre = displayCentre;
}

// any thread (audio)
void VisualizationSlots::visualizationEnded(Nullable<unsigned long> index)
{
    const juce::SpinLock::ScopedLockType lock(spin);
    // An end that follows undrained values replaces them: `drain` then reports only the end.
    mark(index, State::ended);
}
} // namespace Korvel::UI
