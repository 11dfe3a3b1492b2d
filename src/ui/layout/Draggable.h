#pragma once

#include "ui/layout/Container.h"

namespace Korvel::UI
{
// An effect block that can be dragged between the slots of its chain.
class Draggable : public Container
{
public:
    Draggable() { kind = KindDraggable; }
};
} // namespace Korvel::UI
