#pragma once

#include "ui/skin/icons/Icon.h"

namespace Korvel::UI
{
// The five face of a die, as solid dots: randomise.
class DiceIcon : public Icon
{
public:
    ~DiceIcon() override = default;

    juce::Path getStrokePath(IconData data) const override;
    juce::Path getFillPath(IconData data) const override;
    virtual juce::Path createPath(float x, float y, float width, float height) const;
};
} // namespace Korvel::UI
