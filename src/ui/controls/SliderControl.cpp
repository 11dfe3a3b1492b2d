#include "ui/controls/SliderControl.h"

#include "ui/controls/ControlMargin.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
SliderControl::SliderControl() : slider(std::make_unique<UISlider>()), animator(*this, skinData)
{
    slider->addListener(this);
    addSkinUser(slider.get());
    addHistoryUser(slider.get());
    // The value is drawn by the skin, never by the slider.
    slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    addAndMakeVisible(*slider);
    slider->setWantsKeyboardFocus(true);
    skinData.slider = slider.get();
}

// message thread
void SliderControl::resized()
{
    slider->setBounds(getLocalBounds());
    clearCache(false);
    repaint();
}

// message thread
void SliderControl::setControlTitle(const juce::String& title, const juce::String& description)
{
    setTitle(title);
    setDescription({});
    slider->setTitle(title);
    slider->setDescription(description);
}

// message thread
void SliderControl::visualizableValueChanged(Nullable<unsigned long>, float* values, unsigned long count,
                                             float, float, float)
{
    skinData.values = values;
    skinData.numValues = count;
    repaint();
}

// message thread
void SliderControl::visualizationEnded(Nullable<unsigned long>)
{
    // The pointer may already be stale: a count of 0 keeps the skin from reading it.
    skinData.numValues = 0;
    repaint();
}

// message thread
void SliderControl::init(Container&, DSP::ParametersData& data)
{
    const auto* entry = data.getParameterData(0, 0ul);
    if (entry == nullptr || entry->audioParameter == nullptr) return;

    // The old binding goes first: the new one's first update would otherwise move the old parameter.
    attachment.reset();
    // JUCE's attachment holds nothing when the tree does not hold the ID; without a tree there is nothing to
    // look in either.
    if (entry->valueTreeState != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
            *entry->valueTreeState, entry->audioParameter->getParameterID(), *slider);
}

// message thread
void SliderControl::sliderValueChanged(juce::Slider*)
{
    clearCache(false);
    repaint();
}

// under the message-manager lock
void SliderControl::prepareBody(juce::Rectangle<float> area)
{
    skinData.bounds = insetByMargin(area, controlMargin(*skin));
    skinData.colour = colour;
    skinData.activity = activity;
}

// under the message-manager lock
void SliderControl::prepareOverlay()
{
    skinData.bounds = insetByMargin(getWidth(), getHeight(), controlMarginUnits(*skin));
    skinData.colour = colour;
    skinData.activity = activity;
}

// message thread
void SliderControl::setIcon(std::shared_ptr<Icon> icon)
{
    skinData.icon = std::move(icon);
    clearCache(false);
    repaint();
}
} // namespace Korvel::UI
