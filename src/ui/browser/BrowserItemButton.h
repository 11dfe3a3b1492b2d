#pragma once

#include "plugin/model/PresetObject.h"
#include "ui/controls/ToggleButtonControl.h"

namespace Korvel::UI
{
// The square icon at the left of a browser row: a preset's favourite star (a toggle), or a bank's icon.
// Message thread; drawing under the message-manager lock.
class BrowserItemButton : public ToggleButtonControl
{
public:
    DSP::PresetObject* object = nullptr;

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    // Nothing over the cached icon.
    void draw(juce::Graphics&) override {}
};
} // namespace Korvel::UI
