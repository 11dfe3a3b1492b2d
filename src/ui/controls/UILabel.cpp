#include "ui/controls/UILabel.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
UILabel::UILabel(const juce::String& componentName, const juce::String& labelText)
    : juce::Label(componentName, labelText)
{
    // Labels only caption what screen readers already reach through the controls themselves.
    setAccessible(false);
    setJustificationType(juce::Justification::centred);
    setColour(juce::Label::textColourId, toJuceColour(Colors::text));
}

// message thread
void UILabel::resized()
{
    juce::Label::resized();
    // JUCE's setFont compares first and repaints only on a change.
    if (skin != nullptr)
        setFont(skin->getValueFont());
}
} // namespace Korvel::UI
