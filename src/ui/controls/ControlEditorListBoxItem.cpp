/*
 * Lets the user type a value for one parameter in a row of the list. setParameterEntry fills in
 * the name and current text, and commit, reached from OK or Return, parses the text, sets the
 * parameter, tells its listeners and closes the call-out. The keyboard focus is asked for in
 * setParameterEntry but taken only in paint.
 */
#include "ui/controls/ControlEditorListBoxItem.h"

#include "ui/controls/TypedValueText.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <cmath>

namespace Korvel::UI
{
ControlEditorListBoxItem::ControlEditorListBoxItem(juce::Colour c, Skin* editorSkin)
    : nameLabel(std::make_unique<UILabel>(juce::String(), juce::String())),
      valueBox(std::make_unique<juce::Component>()),
      textEditor(std::make_unique<juce::TextEditor>(juce::String())),
      okButton(std::make_unique<SystemButtonControl>()), colour(c)
{
    setSkin(editorSkin);

    addAndMakeVisible(*nameLabel);
    addSkinUser(nameLabel.get());
    addAndMakeVisible(*valueBox);

    okButton->setText("OK");
    okButton->setControlColour(colour);
    addSkinUser(&textEditorLookAndFeel);
    textEditor->setLookAndFeel(&textEditorLookAndFeel);

    textEditor->setColour(juce::TextEditor::highlightColourId,
                          colour.withAlpha(static_cast<juce::uint8>(0x4C)));
    textEditor->setColour(juce::TextEditor::textColourId, toJuceColour(Colors::text));
    textEditor->setColour(juce::CaretComponent::caretColourId, colour);
    textEditor->setSelectAllWhenFocused(true);

    okButton->getButton().onClick = [this] { commit(); };
    // Return goes through OK's handler, so both follow the same path into commit.
    textEditor->onReturnKey = [this] { okButton->getButton().onClick(); };
    // Escape leaves as a click elsewhere does: nothing changed.
    textEditor->onEscapeKey = [this]
    {
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>()) box->dismiss();
    };

    // Pressing OK leaves the focus in the text field.
    okButton->setWantsKeyboardFocus(false);
    okButton->getButton().setWantsKeyboardFocus(false);
    okButton->getButton().setMouseClickGrabsKeyboardFocus(false);
    valueBox->addAndMakeVisible(*textEditor);
    valueBox->addAndMakeVisible(*okButton);
    addSkinUser(okButton.get());

    // The row and the value box let clicks pass through while their children still take them; the
    // name label takes none, so a click on it reaches what lies behind the row.
    setInterceptsMouseClicks(false, true);
    valueBox->setInterceptsMouseClicks(false, true);
    nameLabel->setInterceptsMouseClicks(false, false);

    textEditor->toFront(true);
}

ControlEditorListBoxItem::~ControlEditorListBoxItem()
{
    // The look and feel is declared after the editor and so destroyed before it; the editor must
    // let go of it first.
    textEditor->setLookAndFeel(nullptr);
}

// message thread
void ControlEditorListBoxItem::setParameterEntry(int newRow, const DSP::AudioParameterData& entry,
                                                 bool takeFocus)
{
    row = newRow;
    // Set before the text below, because setFont applies only to text inserted afterwards.
    if (skin != nullptr) textEditor->setFont(skin->getValueFont());
    parameterEntry = entry;
    auto* parameter = parameterEntry.audioParameter;
    nameLabel->setText(parameter != nullptr ? parameter->getName(50) : juce::String(),
                       juce::dontSendNotification);
    textEditor->setText(parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String(), true);
    // The focus waits for paint, since JUCE gives it only to a component that is showing and a new
    // row is not yet on screen.
    if (takeFocus) focusOnFirstPaint = true;
}

// message thread
bool ControlEditorListBoxItem::commit()
{
    auto* parameter = parameterEntry.audioParameter;
    if (parameter == nullptr) return false;

    const auto text = typedValueText(textEditor->getText(), parameter->getAllValueStrings());
    // The 0 only fills the variable when the text could not be read; the check below returns
    // before it could reach the parameter.
    const float value = text ? parameter->getValueForText(*text) : 0.0f;
    if (!text || !std::isfinite(value))
    {
        textEditor->grabKeyboardFocus();
        textEditor->selectAll();
        return false;
    }

    // No gesture and no new undo step: a typed value joins the step that is open.
    parameter->setValue(value);
    // setValue alone does not notify anyone, so without this call the parameter's listeners would
    // keep the old value.
    parameter->sendValueChangedMessageToListeners(value);

    // Closing comes last, once the listeners have heard the value; outside a call-out the value is
    // set and nothing closes.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>()) box->exitModalState(0);
    return true;
}

// message thread, under the message-manager lock
void ControlEditorListBoxItem::paint(juce::Graphics&)
{
    // Being painted means the row is showing. The flag is cleared first, so later paints do not
    // pull the focus back from where the user has put it.
    if (focusOnFirstPaint)
    {
        focusOnFirstPaint = false;
        textEditor->grabKeyboardFocus();
    }
}

// message thread
void ControlEditorListBoxItem::resized()
{
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    if (reference == nullptr) return;

    textEditor->setFont(skin->getValueFont());
    const float v = std::max(1.0f, reference->scaled(reference->margin));
    const float h = skin->getValueFont().getHeight();
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());

    nameLabel->setBounds(0, 0, getWidth(), static_cast<int>(h));
    // With margin 2, a font height of 14 and a row of 100 by 48, the box starts at 4, 20 and
    // measures 96 by 28, ending at the row's right and bottom edges.
    valueBox->setBounds(static_cast<int>(2.0f * v), static_cast<int>(h + 2.0f * v),
                        static_cast<int>(width - 2.0f * v), static_cast<int>(height - h - 3.0f * v));
    const int boxWidth = valueBox->getWidth();
    const int boxHeight = valueBox->getHeight();
    // Three quarters go to the text: of 96 it takes 72, and OK gets 22 after a gap of 2.
    textEditor->setBounds(0, 0, static_cast<int>(0.75f * static_cast<float>(boxWidth)), boxHeight);
    const int right = textEditor->getRight();
    okButton->setBounds(static_cast<int>(static_cast<float>(right) + v), 0,
                        static_cast<int>(static_cast<float>(boxWidth - right) - v), textEditor->getHeight());
}
} // namespace Korvel::UI
