/*
 * Lists the spatialization icons by choice index: 0 mono, 1 stereo.
 */
#include "ui/skin/icons/SpatializationIconSet.h"

#include "ui/skin/icons/MonoIcon.h"
#include "ui/skin/icons/StereoIcon.h"

namespace Korvel::UI
{
SpatializationIconSet::SpatializationIconSet()
{
    icons = {std::make_shared<MonoIcon>(), std::make_shared<StereoIcon>()};
}
} // namespace Korvel::UI
