#pragma once

#include "ui/skin/ContainerSkinData.h"
#include "ui/skin/icons/Icon.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace Korvel::UI
{
// As many choices are drawn as the larger of `texts` and `icons` holds.
struct RadioSkinData : ContainerSkinData
{
    enum Kind
    {
        horizontalKind = 0,
        verticalKind = 1,
        pageSelectorKind = 2 // horizontal, title font, highlight not inset
    };

    int kind = horizontalKind;
    std::vector<juce::String> texts;
    // When not empty, drawn instead of the texts.
    std::vector<std::shared_ptr<Icon>> icons;
    // Fractional while the highlight moves between two choices.
    float selectedPosition = 0.0f;
};
} // namespace Korvel::UI
