#pragma once

#include <cstddef>

namespace Korvel::DSP
{
// A zeroed run of samples taken straight from the system in whole pages. A page costs no memory until
// it is first written, so a long store that is never used (or not yet) is nearly free, and taking a new
// one never writes zeros. commit() makes the pages resident ahead of the audio thread's first write.
template <typename T>
class PagedBuffer
{
public:
    PagedBuffer() = default;
    ~PagedBuffer() { allocate(0); }
    PagedBuffer(const PagedBuffer&) = delete;
    PagedBuffer& operator=(const PagedBuffer&) = delete;

    // Message thread. Replaces the contents with `count` zeros. Allocates.
    void allocate(unsigned long count)
    {
        release(data, bytes);
        data = nullptr;
        size = 0;
        bytes = 0;
        if (count == 0) return;
        const std::size_t wanted = static_cast<std::size_t>(count) * sizeof(T);
        data = static_cast<T*>(reserve(wanted));
        if (data == nullptr) return;
        size = count;
        bytes = wanted;
    }

    // Any thread but the audio thread: backs every page with memory and writes it once from user space now,
    // leaving the contents alone (the audio thread may be writing them meanwhile). False when empty.
    bool commit() const { return data != nullptr && commitPages(data, bytes); }

    T* data = nullptr;
    unsigned long size = 0;

private:
    static void* reserve(std::size_t bytes);
    static void release(void* data, std::size_t bytes);
    static bool commitPages(void* data, std::size_t bytes);

    std::size_t bytes = 0;
};
} // namespace Korvel::DSP
