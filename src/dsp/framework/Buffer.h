#pragma once

#include <cstdlib>

namespace Korvel::DSP
{
// An owned run of samples, allocated with the C allocator and zero-filled.
template <typename T>
class Buffer
{
public:
    explicit Buffer(unsigned long count = 0) { allocate(count); }
    virtual ~Buffer()
    {
        if (owned) std::free(data);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Replaces the contents with `count` zeros. Allocates.
    void allocate(unsigned long count)
    {
        if (owned) std::free(data);
        owned = true;
        data = count > 0 ? static_cast<T*>(std::calloc(count, sizeof(T))) : nullptr;
        size = data != nullptr ? count : 0;
    }

    T* data = nullptr;
    unsigned long size = 0;

protected:
    // A view of `count` samples someone else owns (a pool's block of buffers), never freed here.
    Buffer(T* view, unsigned long count) : data(view), size(count), owned(false) {}

private:
    bool owned = true;
};
} // namespace Korvel::DSP
