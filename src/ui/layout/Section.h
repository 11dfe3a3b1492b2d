#pragma once

#include "ui/layout/Container.h"

namespace Korvel::UI
{
// A framed area drawn as a section, with the section title height.
class Section : public Container
{
public:
    Section() { kind = KindSection; }
};
} // namespace Korvel::UI
