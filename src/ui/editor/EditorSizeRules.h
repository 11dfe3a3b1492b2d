#pragma once

#include "ui/layout/Design.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvel::UI
{
// The editor's size: it opens at the size its instance's last editor had (the processor keeps it), or at
// the design's size, within the design size times its smallest and largest scale, and keeps the design's
// aspect ratio when resized.
struct EditorSizeRules
{
    int minimumWidth = 0;
    int minimumHeight = 0;
    int maximumWidth = 0;
    int maximumHeight = 0;
    double aspectRatio = 1.0;

    // Each limit is the product truncated: a 1201 x 641 design at 0.5 and 2 gives 600 x 320 to 2402 x 1282.
    static EditorSizeRules of(const Design::PluginSize& size);
    // The stored size unless its width is 0, else the design's.
    static juce::Point<int> openingSize(juce::Rectangle<int> stored, const Design::PluginSize& size);
    // Message thread: makes the editor resizable (the host only when the limits leave room) with a
    // bottom-right corner, sizes it (keeping its position), limits it, bringing the size inside the limits,
    // and fixes its aspect ratio.
    static void apply(juce::AudioProcessorEditor& editor, juce::Rectangle<int> stored,
                      const Design::PluginSize& size);
};
} // namespace Korvel::UI
