#pragma once

#include "ui/skin/icons/Icon.h"

namespace Korvel::UI
{
// The undo arrow mirrored, pointing right: forward to the state undone last.
class RedoIcon : public Icon
{
public:
    ~RedoIcon() override = default;

    juce::Path getStrokePath(IconData data) const override;
    virtual juce::Path createPath(float x, float y, float width, float height) const;
};
} // namespace Korvel::UI
