#pragma once

#include "dsp/framework/Visualizable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace Korvel::DSP
{
// The values currently shown in the editor. Starts and ends are reported from the audio thread, the
// parameter path and the message thread while the audio thread walks the set, so the storage is
// preallocated and every access is a short spin-locked scan or copy: nothing allocates once reserved.
class VisualizedValueSet
{
public:
    // Off the audio thread, while nothing reports: room for n entries.
    void reserve(std::size_t n)
    {
        Guard guard(lock);
        entries.reserve(n);
        walkCopy.reserve(n);
    }
    std::size_t capacity() const { return entries.capacity(); }

    // Any thread. A start reported twice keeps one entry. Returns false when the set is full (nothing is
    // allocated to make room).
    bool insert(Visualizable* v)
    {
        Guard guard(lock);
        for (auto* e : entries)
            if (e == v) return true;
        if (entries.size() == entries.capacity()) return false;
        entries.push_back(v);
        version.fetch_add(1, std::memory_order_release);
        return true;
    }

    // Any thread. Removing an absent value changes nothing.
    void erase(Visualizable* v)
    {
        Guard guard(lock);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == v)
            {
                entries[i] = entries.back();
                entries.pop_back();
                version.fetch_add(1, std::memory_order_release);
                return;
            }
    }

    // Any thread: the next walk takes its copy again, as after an insert or erase, so that a walker keeping a
    // record of its own per entry makes them again (a parameter it may have looked up was added to the list).
    void renewWalk() { version.fetch_add(1, std::memory_order_release); }

    bool contains(Visualizable* v) const
    {
        Guard guard(lock);
        for (auto* e : entries)
            if (e == v) return true;
        return false;
    }

    std::size_t size() const
    {
        Guard guard(lock);
        return entries.size();
    }

    // Audio thread (one walker at a time): visits a copy taken under the lock, so `visit` may report
    // starts and ends itself (see refreshWalk).
    template <typename Visit> void forEach(Visit&& visit)
    {
        refreshWalk();
        for (std::size_t i = 0; i < walkCount; ++i)
            visit(walkCopy[i]);
    }

    // Audio thread (one walker at a time): the entries as of the last insert or erase, copied under the lock
    // only after one: most blocks walk the same entries and take neither the lock nor the copy. Returns
    // whether it copied them, so that a walker keeping a record of its own per entry makes them again.
    bool refreshWalk()
    {
        if (version.load(std::memory_order_acquire) == walkedVersion) return false;
        Guard guard(lock);
        walkedVersion = version.load(std::memory_order_relaxed);
        walkCount = entries.size();
        walkCopy.resize(walkCount); // within the reserved capacity
        for (std::size_t i = 0; i < walkCount; ++i)
            walkCopy[i] = entries[i];
        return true;
    }
    // Audio thread: whether refreshWalk would find the entries as it copied them last.
    bool walkIsCurrent() const { return version.load(std::memory_order_acquire) == walkedVersion; }
    // Audio thread, after refreshWalk: the copy it took.
    std::size_t walkSize() const { return walkCount; }
    Visualizable* walkEntry(std::size_t i) const { return walkCopy[i]; }

private:
    class Guard
    {
    public:
        explicit Guard(std::atomic_flag& f) : flag(f)
        {
            while (flag.test_and_set(std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~Guard() { flag.clear(std::memory_order_release); }

    private:
        std::atomic_flag& flag;
    };

    mutable std::atomic_flag lock = ATOMIC_FLAG_INIT;
    std::vector<Visualizable*> entries;
    // Raised by every insert and erase that changes the entries, under the lock.
    std::atomic<std::uint64_t> version{0};
    // The walker's: the entries as of walkedVersion.
    std::vector<Visualizable*> walkCopy;
    std::uint64_t walkedVersion = ~std::uint64_t{0};
    std::size_t walkCount = 0;
};
} // namespace Korvel::DSP
