#pragma once

#include "ui/layout/Container.h"

namespace Korvel::UI
{
// A framed group inside a section.
class Box : public Container
{
public:
    Box() { kind = KindBox; }
};
} // namespace Korvel::UI
