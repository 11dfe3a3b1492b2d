#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace Korvel::UI
{
// A fixed-capacity, ordered queue from any thread (the audio thread included) to the message thread.
// Reports append under a short spin lock into storage reserved at construction, so they never allocate;
// a report that finds the queue full is dropped and sets the resync flag instead, and the reader then
// re-reads whatever the dropped reports were about. The reader swaps the whole queue out under the lock
// and works through it with no lock held, so a report made meanwhile (also from the reader's own thread)
// waits for the next drain, never for the work.
template <typename Record>
class ReportQueue
{
public:
    explicit ReportQueue(std::size_t capacityToUse) : capacity(capacityToUse)
    {
        pending.reserve(capacity);
        draining.reserve(capacity);
    }

    // Any thread. False when the queue was full and the record was dropped.
    bool push(Record&& record)
    {
        const juce::SpinLock::ScopedLockType lock(spin);
        if (pending.size() >= capacity)
        {
            overflowed = true;
            return false;
        }
        pending.push_back(std::move(record));
        return true;
    }

    // One reader thread (the message thread). Visits every record queued so far in arrival order, with no
    // lock held, and returns whether a record was dropped since the last drain. A drain from inside
    // `visit` finds nothing: the outer one owns the records.
    template <typename Visit>
    bool drain(Visit&& visit)
    {
        if (isDraining) return false;
        bool wasFull = false;
        {
            const juce::SpinLock::ScopedLockType lock(spin);
            std::swap(pending, draining);
            wasFull = std::exchange(overflowed, false);
        }
        isDraining = true;
        for (auto& record : draining)
            visit(record);
        // Keeps the storage; what the records own is freed here, on the reader's thread.
        draining.clear();
        isDraining = false;
        return wasFull;
    }

    // Reader thread: forgets what is queued (and the overflow) without visiting it.
    void clear()
    {
        const juce::SpinLock::ScopedLockType lock(spin);
        pending.clear();
        overflowed = false;
    }

    std::size_t getCapacity() const { return capacity; }

private:
    const std::size_t capacity;
    juce::SpinLock spin;
    std::vector<Record> pending;  // under spin
    bool overflowed = false;      // under spin
    std::vector<Record> draining; // reader thread only
    bool isDraining = false;      // reader thread only
};
} // namespace Korvel::UI
