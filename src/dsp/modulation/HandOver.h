#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace Korvel::DSP
{
// One structure handed from a non-audio thread to the audio thread. The writer builds the new
// structure off the lock and swaps it in; the audio thread swaps it out when the flag says so.
// A swap moves no elements, so nothing is allocated or freed under the lock, and what the audio
// thread gives up is freed later by the writer, never on the audio thread.
template <typename T> class HandOver
{
public:
    // Any non-audio thread. `fresh` comes back holding what it replaced: let it go off the lock.
    void publish(T& fresh)
    {
        std::lock_guard<std::mutex> guard(mutex);
        using std::swap;
        swap(pending, fresh);
        changed.exchange(true);
    }

    // Audio thread. Locks only when something waits; returns whether `active` was replaced.
    bool take(T& active)
    {
        if (!changed.load()) return false;
        std::lock_guard<std::mutex> guard(mutex);
        using std::swap;
        swap(active, pending);
        changed.exchange(false);
        return true;
    }

    bool isPending() const { return changed.load(); }

private:
    std::mutex mutex;
    T pending{};
    std::atomic<bool> changed{true};
};
} // namespace Korvel::DSP
