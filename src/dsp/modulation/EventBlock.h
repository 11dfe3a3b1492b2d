#pragma once

#include <cstdint>
#include <vector>

namespace Korvel
{
// A run of samples [start, end) of a host block and the events that take effect at its start.
template <typename T> class EventBlock
{
public:
    EventBlock(std::uint64_t first, std::uint64_t onePastLast) : start(first), end(onePastLast) {}
    virtual ~EventBlock() = default;

    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::vector<T> events;
};
} // namespace Korvel
