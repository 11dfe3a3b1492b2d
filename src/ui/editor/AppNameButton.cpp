/*
 * Draws two lines of text whose fonts and offsets are fractions of the button's height, so they
 * scale together; without a skin there are no fonts and nothing is drawn.
 */
#include "ui/editor/AppNameButton.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
AppNameButton::AppNameButton(juce::String nameToShow, juce::String versionToShow)
    : name(std::move(nameToShow)), version(std::move(versionToShow))
{
    setName("App name");
}

// message thread
void AppNameButton::paint(juce::Graphics& g)
{
    if (skin == nullptr)
        return;
    const auto h = static_cast<float>(getHeight());
    const auto left = static_cast<int>(0.1f * h);

    // At a height of 40 the name is 34 high and starts 6 above the top edge, while the version
    // below is 18 high and its box is shifted up by 2. Text begins 4 from the left.
    g.setFont(skin->getBoldFont().withHeight(0.85f * h));
    g.setColour(toJuceColour(Colors::text));
    g.drawFittedText(name, left, static_cast<int>(-0.16f * h), getWidth(), static_cast<int>(0.85f * h),
                     juce::Justification::topLeft, 1);

    g.setFont(skin->getTitleFont().withHeight(0.45f * h));
    g.setColour(toJuceColour(Colors::blue));
    g.drawFittedText(version, left, static_cast<int>(-0.05f * h), getWidth(), getHeight(),
                     juce::Justification::bottomLeft, 1);
}

std::unique_ptr<juce::AccessibilityHandler> AppNameButton::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::ignored);
}
} // namespace Korvel::UI
