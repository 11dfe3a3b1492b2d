#pragma once

#include "dsp/modulation/EventBlock.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvel
{
// A host block split into sub-blocks at the offsets where events take effect. The blocks always cover
// [0, length) in order without gaps; events that share an offset share a block.
template <typename T> class EventBlockVector
{
public:
    explicit EventBlockVector(std::uint64_t blockLength) : length(blockLength)
    {
        blocks.push_back(std::make_unique<EventBlock<T>>(0, length));
        current = blocks.back().get();
    }
    EventBlockVector(const EventBlockVector&) = delete;
    EventBlockVector& operator=(const EventBlockVector&) = delete;
    EventBlockVector(EventBlockVector&&) = default;
    EventBlockVector& operator=(EventBlockVector&&) = default;

    // Audio thread (allocates when a block starts). Offsets come in the host's sorted order; one
    // before the current block joins it and one past the end starts the empty block [length, length),
    // so no block ever reaches outside the host block.
    void addEventBlock(const T& event, std::uint64_t offset)
    {
        offset = std::clamp(offset, current->start, std::max(length, current->start));
        if (current->start != offset)
        {
            current->end = offset;
            blocks.push_back(std::make_unique<EventBlock<T>>(offset, length));
            current = blocks.back().get();
        }
        current->events.push_back(event);
    }

    std::uint64_t length = 0;
    std::vector<std::unique_ptr<EventBlock<T>>> blocks;
    EventBlock<T>* current = nullptr; // the last block
};
} // namespace Korvel
