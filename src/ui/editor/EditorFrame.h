#pragma once

#include "ui/skin/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// Where the editor's frame puts its parts in a W x H editor: the header along the top, the footer one
// margin above the bottom edge and one margin in from the left (it ends at the right edge, where the
// resize corner is), the keyboard strip above the footer when there is one, the main container between,
// and the browser over the main container and the strip.
struct EditorFrame
{
    // Message thread. The skin's size reference must already hold the editor's height.
    static EditorFrame compute(int width, int height, Skin& skin, bool hasKeyboard);

    // The footer is this share of the header's height.
    static constexpr float footerShareOfHeader = 0.55f;

    juce::Rectangle<int> sizeReference;
    juce::Rectangle<int> background;
    juce::Rectangle<int> header;
    juce::Rectangle<int> footer;
    juce::Rectangle<int> keyboard; // empty without a keyboard
    juce::Rectangle<int> mainContainer;
    juce::Rectangle<int> presetBrowser;
    juce::Rectangle<int> controlEditorManager;
};
} // namespace Korvel::UI
