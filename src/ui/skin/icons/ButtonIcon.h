#pragma once

#include "ui/skin/icons/Icon.h"

namespace Korvel::UI
{
// Glyphs drawn across the whole area of a button: arrows, mono and stereo.
class ButtonIcon : public Icon
{
public:
    juce::Path getStrokePath(IconData data) const override;

protected:
    virtual juce::Path createPath(float left, float right, float top, float bottom, float width,
                                  float height) const = 0;
};
} // namespace Korvel::UI
