#pragma once

#include "ui/layout/Container.h"

namespace Korvel::UI
{
// Empty space: takes its share of the line but gets no component.
class Placeholder : public Container
{
public:
    Placeholder() { kind = KindPlaceholder; }
};
} // namespace Korvel::UI
