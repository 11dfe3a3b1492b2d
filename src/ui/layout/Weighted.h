#pragma once

#include "ui/layout/WeightedChild.h"

namespace Korvel::UI
{
template <typename T> class Weighted : public WeightedChild
{
public:
    virtual ~Weighted() = default;
    // Declared, so that the virtual destructor does not turn a container's moves into copies.
    Weighted() = default;
    Weighted(const Weighted&) = default;
    Weighted(Weighted&&) noexcept = default;
    Weighted& operator=(const Weighted&) = default;
    Weighted& operator=(Weighted&&) noexcept = default;
};
} // namespace Korvel::UI
