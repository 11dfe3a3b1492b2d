/*
 * Lists the polarity icons by choice index: 0 the double arrow, 1 the right arrow.
 */
#include "ui/skin/icons/PolarityArrowIconSet.h"

#include "ui/skin/icons/DoubleArrowIcon.h"
#include "ui/skin/icons/RightArrow.h"

namespace Korvel::UI
{
PolarityArrowIconSet::PolarityArrowIconSet()
{
    icons = {std::make_shared<DoubleArrowIcon>(), std::make_shared<RightArrow>()};
}
} // namespace Korvel::UI
