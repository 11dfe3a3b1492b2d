#pragma once

#include "ui/skin/icons/ButtonIcon.h"

namespace Korvel::UI
{
// An arrow with a head at each end: the polarity flipped both ways.
class DoubleArrowIcon : public ButtonIcon
{
protected:
    juce::Path createPath(float left, float right, float top, float bottom, float width,
                          float height) const override;
};
} // namespace Korvel::UI
