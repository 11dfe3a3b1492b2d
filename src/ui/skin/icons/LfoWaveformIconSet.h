#pragma once

#include "ui/skin/icons/IconSet.h"

namespace Korvel::UI
{
// The LFO shapes: sine, triangle, saw, inverted saw, square, random; one period each.
class LfoWaveformIconSet : public IconSet
{
public:
    LfoWaveformIconSet();
};
} // namespace Korvel::UI
