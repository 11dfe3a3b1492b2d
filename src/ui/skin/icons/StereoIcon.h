#pragma once

#include "ui/skin/icons/ButtonIcon.h"

namespace Korvel::UI
{
// Two overlapping circles as high as the area.
class StereoIcon : public ButtonIcon
{
protected:
    juce::Path createPath(float left, float right, float top, float bottom, float width,
                          float height) const override;
};
} // namespace Korvel::UI
