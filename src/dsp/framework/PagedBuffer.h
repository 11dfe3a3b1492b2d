#pragma once

#include <cstddef>

namespace Korvel::DSP
{
// A zeroed run of samples taken straight from the system in whole pages. A page costs no memory until
// it is first written, so a long store that is never used (or not yet) is nearly free, and taking a new
// one writes zeros only over what an earlier run there wrote. commit() makes the pages resident ahead of
// the audio thread's first write.
//
// Where the system backs huge pages (2 MB) on request, a huge page costs one fault where its small pages
// cost one each (microseconds apiece under a hypervisor's shadow paging). Runs longer than a huge page
// start on one's boundary; shorter runs of one group (an owner that backs its runs together, such as
// the channels of a delay line) share huge-page-sized mappings, so a stereo five-second store is backed
// by one huge page. Runs of different groups never share one: a run in use would back the others too.
template <typename T>
class PagedBuffer
{
public:
    PagedBuffer() = default;
    ~PagedBuffer() { allocate(0); }
    PagedBuffer(const PagedBuffer&) = delete;
    PagedBuffer& operator=(const PagedBuffer&) = delete;

    // Message thread. Replaces the contents with `count` zeros. Allocates. `group` (may be null: none)
    // names the buffers whose runs may share mappings (see above); it is only compared.
    void allocate(unsigned long count, const void* group = nullptr)
    {
        release(data, bytes);
        data = nullptr;
        size = 0;
        bytes = 0;
        if (count == 0) return;
        const std::size_t wanted = static_cast<std::size_t>(count) * sizeof(T);
        data = static_cast<T*>(reserve(wanted, group));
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
    static void* reserve(std::size_t bytes, const void* group);
    static void release(void* data, std::size_t bytes);
    static bool commitPages(void* data, std::size_t bytes);

    std::size_t bytes = 0;
};
} // namespace Korvel::DSP
