#pragma once

#include "ui/skin/icons/Icon.h"

namespace Korvel::UI
{
// A bent arrow pointing left, drawn as an outline: back to the previous state.
class UndoIcon : public Icon
{
public:
    ~UndoIcon() override = default;

    juce::Path getStrokePath(IconData data) const override;
    virtual juce::Path createPath(float x, float y, float width, float height) const;

    // The arrow in an area with its origin at (0, 0); RedoIcon mirrors it.
    static juce::Path createUntranslatedPath(float width, float height);
};
} // namespace Korvel::UI
