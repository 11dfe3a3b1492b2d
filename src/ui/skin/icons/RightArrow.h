#pragma once

#include "ui/skin/icons/ButtonIcon.h"

namespace Korvel::UI
{
// An arrow pointing right: the polarity kept.
class RightArrow : public ButtonIcon
{
protected:
    juce::Path createPath(float left, float right, float top, float bottom, float width,
                          float height) const override;
};
} // namespace Korvel::UI
