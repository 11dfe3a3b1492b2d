#pragma once

#include <atomic>

namespace Korvel::DSP
{
// Hands the newest of a stream of results from one writer thread to one reader thread, without a lock
// and without either side waiting: of three slots the writer fills one, the reader reads another and
// the third holds the newest finished one. The class keeps only the indices; the owner keeps the slots.
// A slot the reader holds is never written, and a finished slot the reader did not take is refilled.
class LatestSlot
{
public:
    static constexpr unsigned kSlots = 3;

    // Writer: the slot to fill next.
    unsigned writeSlot() const { return back; }
    // Writer: the filled slot becomes the newest; the writer goes on with the one it replaced.
    void publish() { back = middle.exchange(back | kFresh, std::memory_order_acq_rel) & kIndex; }

    // Reader: whether a slot was published since the last take; if so, readSlot() is now that slot.
    bool take()
    {
        if ((middle.load(std::memory_order_relaxed) & kFresh) == 0) return false;
        front = middle.exchange(front, std::memory_order_acq_rel) & kIndex;
        return true;
    }
    // Reader: the slot taken last.
    unsigned readSlot() const { return front; }

private:
    static constexpr unsigned kFresh = 4;
    static constexpr unsigned kIndex = 3;
    unsigned back = 0;
    unsigned front = 1;
    std::atomic<unsigned> middle{2};
};
} // namespace Korvel::DSP
