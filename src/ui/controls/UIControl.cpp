/*
 * Connects a control to its container and parameters, then filters its mouse events and redraws it
 * when its look changes. initControl applies colour and title before it calls the subclass's init,
 * so overrides of onColourChanged and setControlTitle can run on a control that init has not
 * prepared yet.
 */
#include "ui/controls/UIControl.h"

#include "dsp/framework/Parameter.h"
#include "ui/skin/JuceColour.h"

namespace Korvel::UI
{
namespace
{
constexpr int kMaxTitleLength = 50;
}

UIControl::UIControl() = default;
UIControl::~UIControl() = default;

void UIControl::initControl(juce::MouseListener* listener, Container& newContainer, DSP::ParametersData& data)
{
    if (const auto* first = data.getParameterData(0, 0ul))
    {
        // dynamic_cast gives null for a null pointer or another type, and then no listener is
        // added.
        const auto* parameter = dynamic_cast<const DSP::Parameter*>(first->parameter);
        if (listener != nullptr && parameter != nullptr && parameter->isHostParameter)
            addMouseListener(listener, true);
    }

    if (&data != &parametersData) parametersData = data;
    container = newContainer;

    if (container.color.isSet) setControlColour(toJuceColour(container.color));

    // The container's title wins; the first parameter's name, asked for at 50 characters at most,
    // is used only when that is empty. With neither, the title is empty.
    juce::String title;
    if (!container.title.empty())
        title = juce::String::fromUTF8(container.title.c_str());
    else if (const auto* first = parametersData.getParameterData(0, 0ul); first && first->audioParameter)
        title = first->audioParameter->getName(kMaxTitleLength);
    setControlTitle(title, {});

    init(newContainer, data);
}

bool UIControl::isPlainLeftClick(const juce::MouseEvent& e)
{
    // Left and right held together do not count, so pressing right during a left drag stops the
    // drag calls.
    return e.mods.isLeftButtonDown() && !e.mods.isRightButtonDown();
}

void UIControl::mouseDown(const juce::MouseEvent& e)
{
    if (isPlainLeftClick(e)) onClickDown(e);
}

void UIControl::mouseDrag(const juce::MouseEvent& e)
{
    if (isPlainLeftClick(e)) onClickDrag(e);
}

void UIControl::mouseUp(const juce::MouseEvent& e)
{
    if (isPlainLeftClick(e)) onClickUp(e);
}

std::unique_ptr<juce::AccessibilityHandler> UIControl::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::ignored);
}

void UIControl::setControlTitle(const juce::String& title, const juce::String& description)
{
    setTitle(title);
    setDescription(description);
}

void UIControl::setActivity(float newActivity)
{
    if (newActivity == activity) return;
    clearCache(false);
    activity = newActivity;
    // The field is set before the hook, so an override that reads getActivity sees the new value.
    onActiveChanged(activity);
    repaint();
}

void UIControl::setControlColour(juce::Colour newColour)
{
    clearCache(false);
    colour = newColour;
    onColourChanged(colour);
    repaint();
}
} // namespace Korvel::UI
