#pragma once

#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The editor's text label: centred, in the palette's text colour, in the skin's value font. The font is
// taken from the skin at each resize, not when the skin changes: owners lay their labels out again after a
// skin change anyway, and a label drawn between the two keeps a consistent look. Message thread.
class UILabel : public juce::Label, public SkinUser
{
public:
    UILabel(const juce::String& componentName = {}, const juce::String& labelText = {});

    // Without a skin yet, the label keeps the font it has.
    void resized() override;
};
} // namespace Korvel::UI
