#pragma once

#include "ui/controls/UIButton.h"

namespace Korvel::UI
{
// The product's name with its version under it, in the header. Its look never changes with the button's
// state, and screen readers skip it: the header's title already names the product. Message thread.
class AppNameButton : public UIButton
{
public:
    AppNameButton(juce::String name, juce::String version);

    void paint(juce::Graphics& g) override;
    void resized() override {}
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const juce::String name;
    const juce::String version;
};
} // namespace Korvel::UI
