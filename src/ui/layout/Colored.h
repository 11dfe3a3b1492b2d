#pragma once

#include "ui/layout/Color.h"

namespace Korvel::UI
{
template <typename T> class Colored
{
public:
    virtual ~Colored() = default;

    // Passes a colour down to the children that have none of their own.
    virtual void onColorChanged(Color) {}

    Color color;
};
} // namespace Korvel::UI
