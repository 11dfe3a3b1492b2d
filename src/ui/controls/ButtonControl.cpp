/*
 * Wraps an inner button that holds the toggle state and takes the input, while the control draws
 * the look through the skin. Setters, clicks and resizing change the skin data or the state, then
 * drop the cached look and repaint. Visualized values only repaint, as they belong to the overlay
 * drawn by draw. init ties the inner button to a host parameter, after which the attachment keeps
 * the two in step.
 */
#include "ui/controls/ButtonControl.h"

#include "ui/skin/Skin.h"

#include <limits>

namespace Korvel::UI
{
ButtonControl::ButtonControl() : innerButton(std::make_unique<UIButton>()), animator(*this, skinData)
{
    innerButton->setClickingTogglesState(true);
    innerButton->addListener(this);
    addSkinUser(innerButton.get());
    addHistoryUser(innerButton.get());
    addAndMakeVisible(*innerButton);
    innerButton->setWantsKeyboardFocus(true);
    // A plain pointer; the inner button is declared before the skin data and so outlives it.
    skinData.button = innerButton.get();
    editorMode = editorNever;
}

ButtonControl::~ButtonControl()
{
    // The attachment stops listening to the button before it goes; the button stops telling this control.
    attachment.reset();
    innerButton->removeListener(this);
}

bool ButtonControl::getState() const
{
    return innerButton->getToggleState();
}

// Replaces the whole list, including any names that init took from a choice parameter.
void ButtonControl::setText(juce::String text)
{
    skinData.texts = {std::move(text)};
    clearCache(false);
    repaint();
}

void ButtonControl::setIcon(std::shared_ptr<Icon>& icon)
{
    skinData.icons = {icon};
    clearCache(false);
    repaint();
}

void ButtonControl::setIcons(std::shared_ptr<IconSet>& set)
{
    skinData.icons = set != nullptr ? set->get() : std::vector<std::shared_ptr<Icon>>{};
    clearCache(false);
    repaint();
}

void ButtonControl::resized()
{
    innerButton->setBounds(0, 0, getWidth(), getHeight());
    clearCache(false);
    repaint();
}

// Arrives through the listener registration made in the constructor; without dropping the cache,
// the repaint would show the look of the previous state.
void ButtonControl::buttonClicked(juce::Button*)
{
    clearCache(false);
    repaint();
}

// The inner button gets the texts too, since it takes the keyboard focus and is what accessibility
// clients reach. A later init replaces its name but not its title.
void ButtonControl::setControlTitle(const juce::String& title, const juce::String& description)
{
    UIControl::setControlTitle(title, description);
    innerButton->setTitle(title);
    innerButton->setButtonText(title); // repaints the button only when the text changed
    innerButton->setName(title);
    innerButton->setDescription(description);
}

void ButtonControl::visualizableValueChanged(Nullable<unsigned long>, float* values, unsigned long count,
                                             float, float, float)
{
    // Only the pointer is kept, so the array must stay valid while the overlay may draw it.
    skinData.values = values;
    skinData.numValues = count;
    repaint();
}

void ButtonControl::visualizationEnded(Nullable<unsigned long>)
{
    // A count of 0 ends the display; the pointer itself is left as it was.
    skinData.numValues = 0;
    repaint();
}

void ButtonControl::init(Container&, DSP::ParametersData& data)
{
    // Only the first parameter is bound; any others in the data are ignored here.
    const auto* entry = data.getParameterData(0, 0ul);
    if (entry == nullptr || entry->audioParameter == nullptr) return;

    // The old attachment goes first: it would hear the new one's first update and set its own parameter.
    attachment.reset();
    // The parameter is looked up in the tree by its ID; if the tree does not know it, no
    // attachment is made.
    if (entry->valueTreeState != nullptr)
        if (auto* host = entry->valueTreeState->getParameter(entry->audioParameter->paramID))
            attachment = std::make_unique<juce::ButtonParameterAttachment>(
                *host, *innerButton, entry->valueTreeState->undoManager);

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*>(entry->audioParameter))
        skinData.texts = std::vector<juce::String>(choice->choices.begin(), choice->choices.end());

    // The largest int as length limit keeps the name from being shortened.
    innerButton->setName(entry->audioParameter->getName(std::numeric_limits<int>::max()));
}

float ButtonControl::strokeThickness() const
{
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    return reference != nullptr ? reference->scaledAtLeastOne(reference->border) : 1.0f;
}

// message or render thread, under the message-manager lock
void ButtonControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin == nullptr || skin->getSizeReference() == nullptr) return;
    const auto* reference = skin->getSizeReference();
    const float margin = reference->scaledAtLeastOne(reference->margin);
    skinData.bounds = area.reduced(margin);
    // Colour and activity are copied at each drawing, so the skin sees their current values.
    skinData.colour = colour;
    skinData.activity = activity;
    skin->drawButton(g, skinData);
}

// message or render thread, under the message-manager lock
void ButtonControl::draw(juce::Graphics& g)
{
    if (skin == nullptr || skin->getSizeReference() == nullptr) return;
    const auto* reference = skin->getSizeReference();
    const int margin = static_cast<int>(reference->scaledAtLeastOne(reference->margin));
    skinData.bounds = getLocalBounds().reduced(margin).toFloat();
    skinData.colour = colour;
    skinData.activity = activity;
    skin->drawButtonModulation(g, skinData);
}
} // namespace Korvel::UI
