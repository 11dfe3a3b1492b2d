#pragma once

#include "dsp/framework/SharedBuffer.h"
#include "dsp/framework/SharedBufferArray.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace Korvel::DSP
{
// The longest sub-block a tree ever runs, and the length of pooled buffers unless the pool is asked for
// shorter ones (a host's largest block).
inline constexpr unsigned long kPoolBufferSize = 4096;

// The scratch memory of one block tree: a fixed number of single buffers and of buffer arrays, each
// channel buffer `getBufferSize()` samples long (no sub-block of the tree is longer), lent through scoped
// loans (WorkBuf, WorkArrayBuf). The size is requested from any thread through atomics and rebuilt on the
// audio thread at the next preProcess.
// The singles lie in one block of memory and the arrays' channels in another, each buffer on whole cache
// lines right after the one before: at a host's short blocks the buffers a block borrows share no line
// with a neighbour's allocator header (a 64-sample buffer of its own spread over five lines instead of
// four) and the free stack's top, which every block borrows, is a few adjacent lines.
template <typename T>
class BufferPool
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bufferPoolWillReset() {}
        virtual void bufferPoolHasReset() {}
    };

    // A free stack over the pooled objects. Loans end in reverse order, so each object goes back to
    // the slot it came from.
    template <typename Object>
    class BufferList : public SharedObject::Listener
    {
    public:
        void onReleased(unsigned long index) override { release(all.at(index).get()); }

        // Audio thread: the loan of one of this list's objects ends (what a scoped loan calls, without
        // the look-up by index).
        void release(Object* object) { freeStack.at(static_cast<std::size_t>(++top)) = object; }

        // Audio thread. Never throws and never moves `top` below -1: a borrow beyond the declared
        // counts gets the spare, which is shared by every such borrow and is never returned.
        Object* take(Object* spare)
        {
            if (top < 0)
            {
                assert(false && "borrowed more work buffers than declared by requiredWorkBufCount()");
                ++overBorrows;
                return spare;
            }
            return freeStack[static_cast<std::size_t>(top--)];
        }

        std::vector<std::unique_ptr<Object>> all;
        std::vector<Object*> freeStack;
        std::int32_t top = -1;
        unsigned long overBorrows = 0; // audio thread only; read by tests

    private:
        friend class BufferPool;
        template <typename Make>
        void rebuild(unsigned long count, Make make)
        {
            freeStack.clear();
            while (!all.empty())
                all.pop_back();
            top = -1;
            all.reserve(count);
            freeStack.reserve(count);
            for (unsigned long i = 0; i < count; ++i)
            {
                auto object = make(i);
                object->listener = this;
                object->index = i;
                freeStack.push_back(object.get());
                all.push_back(std::move(object));
                top = static_cast<std::int32_t>(all.size()) - 1;
            }
        }
    };

    BufferPool() : spareSingle(kPoolBufferSize), spareArray(std::make_unique<SharedBufferArray<T>>(kPoolBufferSize, 2))
    {
    }
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // Any thread. Replaces an unapplied request; the flag is stored last so a rebuild sees it whole.
    void request(unsigned long singles, unsigned long arrays, unsigned long channels,
                 unsigned long length = kPoolBufferSize)
    {
        requestedSingles.exchange(singles);
        requestedArrays.exchange(arrays);
        requestedChannels.exchange(channels);
        requestBufferSize(length);
    }

    // Any thread: only the buffers' length (1 to kPoolBufferSize), the counts as requested before.
    void requestBufferSize(unsigned long length)
    {
        requestedLength.exchange(std::clamp<unsigned long>(length, 1, kPoolBufferSize));
        rebuildRequested.exchange(true);
    }

    // The length of the buffers as last requested: what blocks size their own per-block state by, in init.
    unsigned long getBufferSize() const { return requestedLength.load(); }

    bool isRebuildRequested() const { return rebuildRequested.load(); }

    // Audio thread, start of every block: applies a pending request (the only place the pool
    // allocates, which follows a preparation for playback).
    void preProcess()
    {
        // Read where the block starts (the rebuild out of line): most blocks find nothing to do.
        if (rebuildRequested.load()) rebuild();
    }

    SharedBuffer<T>* takeSingle() { return singles.take(&spareSingle); }
    SharedBufferArray<T>* takeArray() { return arrays.take(spareArray.get()); }

private:
    [[gnu::noinline]] void rebuild()
    {
        for (auto* l : listeners)
            l->bufferPoolWillReset();

        const unsigned long wantSingles = requestedSingles.load();
        const unsigned long wantArrays = requestedArrays.load();
        const unsigned long wantChannels = requestedChannels.load();
        const unsigned long wantLength = requestedLength.load();

        const unsigned long stride = strideFor(wantLength);
        if (singles.all.size() != wantSingles || builtLength != wantLength)
        {
            singles.rebuild(0, [](unsigned long) { return std::unique_ptr<SharedBuffer<T>>(); });
            singlesStorage = makeStorage(wantSingles * stride);
            T* base = singlesStorage.get();
            singles.rebuild(wantSingles, [base, stride, wantLength](unsigned long i)
                            { return std::make_unique<SharedBuffer<T>>(base + i * stride, wantLength); });
        }

        if (arrays.all.size() != wantArrays || builtChannels != wantChannels || builtLength != wantLength)
        {
            arrays.rebuild(0, [](unsigned long) { return std::unique_ptr<SharedBufferArray<T>>(); });
            arraysStorage = makeStorage(wantArrays * wantChannels * stride);
            T* base = arraysStorage.get();
            arrays.rebuild(wantArrays,
                           [base, stride, wantLength, wantChannels](unsigned long i) {
                               return std::make_unique<SharedBufferArray<T>>(base + i * wantChannels * stride,
                                                                             wantLength, stride, wantChannels);
                           });
            builtChannels = wantChannels;
            if (spareArray->count < std::max<unsigned long>(wantChannels, 2))
                spareArray = std::make_unique<SharedBufferArray<T>>(kPoolBufferSize, std::max<unsigned long>(wantChannels, 2));
        }
        builtLength = wantLength;

        for (auto* l : listeners)
            l->bufferPoolHasReset();
        rebuildRequested.exchange(false);
    }

public:
    // Registration happens while the tree does not process. A listener is held at most once.
    void addListener(Listener* l)
    {
        if (std::find(listeners.begin(), listeners.end(), l) == listeners.end())
            listeners.push_back(l);
    }
    // Looked for from the end: a tree's users go roughly in the reverse of their registration, so a
    // whole tree leaving no longer walks the list once per user.
    void removeListener(Listener* l)
    {
        const auto at = std::find(listeners.rbegin(), listeners.rend(), l);
        if (at != listeners.rend()) listeners.erase(std::next(at).base());
    }

    BufferList<SharedBuffer<T>> singles;
    BufferList<SharedBufferArray<T>> arrays;
    std::vector<Listener*> listeners;
    unsigned long builtChannels = 0;
    unsigned long builtLength = kPoolBufferSize;
    std::atomic<unsigned long> requestedSingles{0};
    std::atomic<unsigned long> requestedArrays{0};
    std::atomic<unsigned long> requestedChannels{0};
    std::atomic<unsigned long> requestedLength{kPoolBufferSize};
    std::atomic<bool> rebuildRequested{false};

private:
    static constexpr std::size_t kLineBytes = 64;
    static_assert(kLineBytes % sizeof(T) == 0);

    struct FreeStorage
    {
        void operator()(T* p) const { std::free(p); }
    };
    using Storage = std::unique_ptr<T, FreeStorage>;

    // Samples from one buffer's start to the next's: the length rounded up to whole cache lines.
    static unsigned long strideFor(unsigned long length)
    {
        constexpr unsigned long perLine = kLineBytes / sizeof(T);
        return (length + perLine - 1) / perLine * perLine;
    }

    // Zero-filled, on a cache line's start.
    static Storage makeStorage(unsigned long samples)
    {
        if (samples == 0) return Storage();
        const std::size_t bytes = samples * sizeof(T); // a whole number of lines
        auto* p = static_cast<T*>(std::aligned_alloc(kLineBytes, bytes));
        if (p == nullptr) throw std::bad_alloc();
        std::memset(p, 0, bytes);
        return Storage(p);
    }

    // A block is replaced only after its list has let go of the views into it; a view never touches it
    // when it goes.
    Storage singlesStorage;
    Storage arraysStorage;
    // Handed out instead of throwing when a user borrows more than it declared.
    SharedBuffer<T> spareSingle;
    std::unique_ptr<SharedBufferArray<T>> spareArray;
};
} // namespace Korvel::DSP
