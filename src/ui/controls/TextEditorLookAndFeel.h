#pragma once

#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The editor's text fields: a dark rounded plate and no outline. Under the message-manager lock.
class TextEditorLookAndFeel : public juce::LookAndFeel_V4, public SkinUser
{
public:
    void fillTextEditorBackground(juce::Graphics& g, int width, int height,
                                  juce::TextEditor& editor) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
};
} // namespace Korvel::UI
