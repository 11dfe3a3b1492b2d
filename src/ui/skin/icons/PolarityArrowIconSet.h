#pragma once

#include "ui/skin/icons/IconSet.h"

namespace Korvel::UI
{
// Polarity: both ways, then one way.
class PolarityArrowIconSet : public IconSet
{
public:
    PolarityArrowIconSet();
};
} // namespace Korvel::UI
