#pragma once

#include "dsp/framework/Nullable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <vector>

namespace Korvel::UI
{
// The visualised values on their way from the audio thread to the controls, one preallocated slot per
// parameter. The processor's pointer is valid only during its call, so a report copies the values into the
// parameter's slot under a short spin lock; only the latest report of a parameter counts. On the message
// thread, a drain copies each changed slot into the editor's own array of that parameter and hands the
// controls that array, which stays as it is until the next call for that parameter.
class VisualizationSlots
{
public:
    // Values beyond this many channels are not shown.
    static constexpr std::size_t kMaxChannels = 16;

    struct Values
    {
        std::array<float, kMaxChannels> values{};
        unsigned long count = 0;
        float displayMin = 0.0f;
        float displayMax = 1.0f;
        float displayCentre = 0.5f;
    };

    // Message thread: one slot per parameter index.
    explicit VisualizationSlots(std::size_t parameterCount);

    // Any thread (the audio thread): never allocates. Indices without a slot are ignored.
    void valuesChanged(Nullable<unsigned long> index, const float* values, unsigned long count, float displayMin,
                       float displayMax, float displayCentre);
    void visualizationEnded(Nullable<unsigned long> index);

    // Message thread. For each parameter reported since the last drain, in order of its first report:
    // `changed(index, Values&)` with the editor's array when its latest report was new values, or
    // `ended(index)` when it was an end. No lock is held during the calls.
    template <typename Changed, typename Ended>
    void drain(Changed&& changed, Ended&& ended)
    {
        {
            const juce::SpinLock::ScopedLockType lock(spin);
            taken.clear();
            for (const auto index : dirty)
            {
                auto& slot = slots[index];
                if (slot.state == State::changed) shown[index] = slot.latest;
                taken.push_back({index, slot.state});
                slot.state = State::idle;
            }
            dirty.clear();
        }
        for (const auto& [index, state] : taken)
        {
            if (state == State::changed)
                changed(Nullable<unsigned long>(index), shown[index]);
            else
                ended(Nullable<unsigned long>(index));
        }
    }

    std::size_t size() const { return slots.size(); }

private:
    enum class State
    {
        idle,
        changed,
        ended
    };

    struct Slot
    {
        Values latest;
        State state = State::idle;
    };

    struct Taken
    {
        std::size_t index;
        State state;
    };

    // Under spin, with `dirty` and `taken`'s storage reserved to the slot count.
    Slot* mark(Nullable<unsigned long> index, State state);

    juce::SpinLock spin;
    std::vector<Slot> slots;         // under spin
    std::vector<std::size_t> dirty;  // under spin: indices whose slot is not idle
    std::vector<Taken> taken;        // message thread
    std::vector<Values> shown;       // message thread: what the controls were handed
};
} // namespace Korvel::UI
