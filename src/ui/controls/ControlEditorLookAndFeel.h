#pragma once

#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The control editor's call-out looks like a dropdown's popup, its arrow included. Under the message-manager
// lock.
class ControlEditorLookAndFeel : public juce::LookAndFeel_V4, public SkinUser
{
public:
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;
};
} // namespace Korvel::UI
