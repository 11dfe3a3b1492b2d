#pragma once

#include "ui/skin/icons/IconData.h"

#include <juce_graphics/juce_graphics.h>

namespace Korvel::UI
{
// A small vector glyph, shared between the controls that show it. The skin strokes the stroke path and fills
// the fill path in the element's colour. Paths are asked for where the skin runs, under the message-manager
// lock.
class Icon
{
public:
    virtual ~Icon() = default;

    virtual juce::Path getStrokePath(IconData data) const = 0;
    virtual juce::Path getFillPath(IconData data) const;

    // An area no glyph fits in: empty, inverted or not finite. Its paths stay empty.
    static bool isUnusable(juce::Rectangle<float> area);
};
} // namespace Korvel::UI
