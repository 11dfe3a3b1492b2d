#pragma once

#include <cstddef>
#include <iterator>

namespace Korvel
{
// The channels from `first` to `last`, both included, visited upwards or (when `reversed`) downwards.
// Empty when first == last + 1 in unsigned arithmetic, so a range over 0 channels, {0, max}, is empty.
// A range with last < first is treated as empty too: iteration always terminates.
template <typename T>
struct Range
{
    T first{};
    T last{};
    bool reversed = false;

    constexpr std::size_t size() const
    {
        if (last < first)
            return 0;
        return static_cast<std::size_t>(last - first) + 1; // wraps to 0 for {0, max}
    }
    constexpr bool isEmpty() const { return size() == 0; }

    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = T;

        constexpr Iterator(const Range* r, std::size_t i) : range(r), index(i) {}
        constexpr T operator*() const
        {
            return range->reversed ? static_cast<T>(range->last - index) : static_cast<T>(range->first + index);
        }
        constexpr Iterator& operator++()
        {
            ++index;
            return *this;
        }
        constexpr bool operator==(const Iterator& other) const { return index == other.index; }
        constexpr bool operator!=(const Iterator& other) const { return index != other.index; }

    private:
        const Range* range;
        std::size_t index;
    };

    constexpr Iterator begin() const { return Iterator(this, 0); }
    constexpr Iterator end() const { return Iterator(this, size()); }
};
} // namespace Korvel
