#pragma once

#include "ui/skin/icons/IconSet.h"

namespace Korvel::UI
{
// Mono, stereo.
class SpatializationIconSet : public IconSet
{
public:
    SpatializationIconSet();
};
} // namespace Korvel::UI
