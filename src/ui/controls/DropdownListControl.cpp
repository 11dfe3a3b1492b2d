/*
 * Wraps a JUCE combo box, whose selection is the only state of the choice: a popup pick, an arrow
 * step and a parameter change all move it and come together in selectionChanged, which tells the
 * listener and redraws the cached body. Items come either from init, which also binds the
 * parameter through an attachment, or from addItems. Layout needs the skin's size reference, so
 * resized does nothing until a skin is there and onSkinChanged runs it again. The skin draws the
 * body from skinData, and the popup goes through lookAndFeel.
 */
#include "ui/controls/DropdownListControl.h"

#include "ui/controls/DropdownSteps.h"
#include "ui/skin/Skin.h"

#include <algorithm>

namespace Korvel::UI
{
namespace
{
constexpr float kPreviousAngle = 0.5f;
constexpr float kNextAngle = 0.0f;
} // namespace

// Both arrows are created even with `noArrows`, they just never become children. Code such as
// onActiveChanged can therefore use the pointers without a null check.
DropdownListControl::DropdownListControl(bool resetAfterSelectionFlag, bool noArrowsFlag)
    : comboBox(std::make_unique<juce::ComboBox>(juce::String())),
      previousButton(std::make_unique<ArrowButtonControl>(kPreviousAngle)),
      nextButton(std::make_unique<ArrowButtonControl>(kNextAngle)),
      resetAfterSelection(resetAfterSelectionFlag), noArrows(noArrowsFlag), animator(*this, skinData)
{
    if (noArrows) setOpaque(false);
    editorMode = 2;

    addSkinUser(&lookAndFeel);
    comboBox->setLookAndFeel(&lookAndFeel);
    addAndMakeVisible(*comboBox);
    comboBox->onChange = [this] { selectionChanged(); };

    if (!noArrows)
    {
        // Each arrow is registered three times over: as a child component, as a skin user and as a
        // cached renderer.
        for (auto* arrow : {previousButton.get(), nextButton.get()})
        {
            addAndMakeVisible(*arrow);
            addSkinUser(arrow);
            addCachedRenderer(arrow);
        }
        previousButton->getButton().onClick = [this] { stepBack(); };
        nextButton->getButton().onClick = [this] { stepForward(); };
        previousButton->setControlTitle("Previous", {});
        nextButton->setControlTitle("Next", {});
    }

    skinData.comboBox = comboBox.get();
}

DropdownListControl::~DropdownListControl()
{
    // Asynchronous, so the listener is not called from inside the destructor: the pending update
    // is dropped when the box dies.
    comboBox->clear(juce::sendNotificationAsync);
    // A JUCE component must not keep a look and feel that is going away, so the link is cut while
    // both still exist.
    comboBox->setLookAndFeel(nullptr);
}

// message thread
void DropdownListControl::selectionChanged()
{
    if (listener != nullptr)
    {
        // The listener may replace what holds this dropdown.
        const juce::Component::SafePointer<DropdownListControl> alive(this);
        listener->dropdownValueChanged(comboBox->getSelectedId() - 1);
        if (alive == nullptr) return;
    }
    // Without a notification, because a second change would come back into this method and tell
    // the listener -1 after the real pick.
    if (resetAfterSelection) comboBox->setSelectedId(0, juce::dontSendNotification);
    // The selected text is part of the cached body, so a repaint alone would show the old choice.
    clearCache(false);
    repaint();
}

// message thread
void DropdownListControl::stepBack()
{
    // The id is 0 only for an empty menu; then the selection is left alone.
    if (const int id = steppedItemId(*comboBox->getRootMenu(), comboBox->getSelectedId(), -1); id != 0)
        comboBox->setSelectedId(id, juce::sendNotificationAsync);
}

// message thread
void DropdownListControl::stepForward()
{
    if (const int id = steppedItemId(*comboBox->getRootMenu(), comboBox->getSelectedId(), 1); id != 0)
        comboBox->setSelectedId(id, juce::sendNotificationAsync);
}

// message thread
void DropdownListControl::resized()
{
    auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    if (reference == nullptr) return; // laid out again once the skin arrives

    const float height = static_cast<float>(getHeight());
    // The box is two scaled font sizes high, but never higher than the control, and sits in its
    // vertical middle. With a height of 50 and a scaled font size of 14 it is 28 high and starts
    // at y = 11.
    const float boxHeight = std::min(height, 2.0f * reference->scaled(reference->fontSize));
    comboBox->setBounds(0, static_cast<int>((height - boxHeight) * 0.5f), getWidth(),
                        static_cast<int>(boxHeight));

    if (noArrows) return;

    // Arrows are squares of 0.8 times the value font's height, a quarter of their side away from
    // the box's ends. A font height of 20 gives a = 16: the left arrow starts 4 units inside the
    // box, the right one 20 units before its right edge, which again leaves 4.
    const int a = static_cast<int>(0.8f * skin->getValueFont().getHeight());
    const auto box = comboBox->getBounds();
    const float y = static_cast<float>(box.getY() + box.getHeight() / 2) - 0.5f * static_cast<float>(a);
    previousButton->setBounds(
        static_cast<int>(static_cast<float>(box.getX()) + 0.25f * static_cast<float>(a)), static_cast<int>(y),
        a, a);
    nextButton->setBounds(
        static_cast<int>(static_cast<float>(box.getRight()) - 1.25f * static_cast<float>(a)),
        static_cast<int>(y), a, a);
}

// message thread
void DropdownListControl::onSkinChanged()
{
    UIControl::onSkinChanged();
    // Box and arrow sizes derive from the skin, so a new skin needs a new layout even though the
    // control's bounds stay the same.
    resized();
}

// message thread
void DropdownListControl::setControlTitle(const juce::String& title, const juce::String& description)
{
    UIControl::setControlTitle(title, description);
    // Accessibility clients meet the inner box as a component of its own, so it carries the same
    // texts.
    comboBox->setTitle(title);
    comboBox->setDescription(description);
}

// message thread
void DropdownListControl::init(Container&, DSP::ParametersData& data)
{
    auto* entry = data.getParameterData(0, 0);
    if (entry == nullptr || entry->audioParameter == nullptr) return;

    // The items must be in the box before the attachment is made, since its constructor selects
    // the parameter's current value at once.
    populateDropdownFromParameter(comboBox.get(), entry->audioParameter);

    // The history list keeps plain pointers: the old attachment leaves it before it dies.
    if (attachment != nullptr)
        children.erase(std::remove(children.begin(), children.end(), attachment.get()), children.end());
    attachment = std::make_unique<DropdownListAttachment>(*entry->audioParameter, *comboBox);
    addHistoryUser(attachment.get());
}

// message thread
void DropdownListControl::populateDropdownFromParameter(juce::ComboBox* box,
                                                        juce::RangedAudioParameter* parameter)
{
    // Ids start at 1 because JUCE keeps 0 for nothing selected; the attachment relies on id =
    // choice index + 1.
    box->addItemList(parameter->getAllValueStrings(), 1);
}

// message thread
void DropdownListControl::addItems(std::vector<std::pair<juce::String, juce::Colour>> items)
{
    // Must come before the new items are added, or ids starting at 1 again would collide with the
    // old ones.
    comboBox->clear(juce::sendNotificationAsync);
    int id = 1;
    // Filled through the root menu because the combo box's own addItem takes no colour. The two
    // flags make each item enabled and not ticked.
    for (const auto& [text, itemColour] : items)
        comboBox->getRootMenu()->addColouredItem(id++, text, itemColour, true, false);
}

// message thread
void DropdownListControl::onColourChanged(juce::Colour& newColour)
{
    lookAndFeel.textColour = newColour;
}

// message thread
void DropdownListControl::onActiveChanged(float newActivity)
{
    // The popup is either active or not; the arrows fade with the control.
    lookAndFeel.activity = newActivity == 0.0f ? 0.0f : 1.0f;
    // Hidden arrows follow too, so showing them later needs nothing.
    for (auto* arrow : {previousButton.get(), nextButton.get()})
        arrow->setActivity(newActivity);
}

// under the message-manager lock
void DropdownListControl::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (noArrows || skin == nullptr || skin->getSizeReference() == nullptr) return;

    const auto* reference = skin->getSizeReference();
    // Never under one pixel, however small the scaled margin gets.
    const float m = std::max(1.0f, reference->scaled(reference->margin));
    // Sizes stop at zero when the margins eat up the area: a width of 10 with m = 6 gives 0, not
    // -2.
    skinData.bounds = {area.getX() + m, area.getY() + m, std::max(0.0f, area.getWidth() - 2.0f * m),
                       std::max(0.0f, area.getHeight() - 2.0f * m)};
    skinData.colour = colour;
    skinData.activity = activity;
    skin->drawComboBox(g, skinData);
}

// Empty because the whole body is drawn in drawInCache and nothing is laid over it here.
void DropdownListControl::draw(juce::Graphics&) {}
} // namespace Korvel::UI
