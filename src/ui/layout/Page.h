#pragma once

#include "ui/layout/Container.h"

namespace Korvel::UI
{
// A page of a paged container, or a container that shows its pages one at a time.
class Page : public Container
{
public:
    Page() { kind = KindPage; }
};
} // namespace Korvel::UI
