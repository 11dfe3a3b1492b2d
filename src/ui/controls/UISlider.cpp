#include "ui/controls/UISlider.h"

#include "dsp/framework/HistoryManager.h"

#include <cmath>

namespace Korvel::UI
{
UISlider::UISlider()
{
    addSkinUser(&lookAndFeel);
    setLookAndFeel(&lookAndFeel);
}

UISlider::~UISlider()
{
    // JUCE's slider still talks to its look-and-feel while it goes; ours goes first.
    setLookAndFeel(nullptr);
}

// message thread
void UISlider::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown()) return;

    if (historyManager != nullptr) historyManager->beginNewStep();

    juce::Slider::mouseDown(e);
}

// message thread
void UISlider::mouseDrag(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown()) juce::Slider::mouseDrag(e);
}

// message thread
void UISlider::mouseUp(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown()) juce::Slider::mouseUp(e);
}

// message thread
void UISlider::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown()) juce::Slider::mouseDoubleClick(e);
}

// message thread
double UISlider::snapValue(double attemptedValue, DragMode dragMode)
{
    if (std::isnan(attemptedValue)) return getValue();
    return juce::Slider::snapValue(attemptedValue, dragMode);
}
} // namespace Korvel::UI
