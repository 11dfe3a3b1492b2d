#pragma once

#include "ui/layout/Color.h"

namespace Korvel::UI
{
template <typename T> class Colored
{
public:
    virtual ~Colored() = default;
    // Declared, so that the virtual destructor does not turn a container's moves into copies.
    Colored() = default;
    Colored(const Colored&) = default;
    Colored(Colored&&) noexcept = default;
    Colored& operator=(const Colored&) = default;
    Colored& operator=(Colored&&) noexcept = default;

    // Passes a colour down to the children that have none of their own.
    virtual void onColorChanged(Color) {}

    Color color;
};
} // namespace Korvel::UI
