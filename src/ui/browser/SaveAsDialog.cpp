/*
 * Shows a title, a name field, optional category rows and two buttons, and passes the new preset's
 * name to a listener. The Save button and Return both end in saveAs, which tests the text with
 * hasUsableName, collects the chosen categories and closes the dialog unless the listener reports
 * failure. The same test sets the Save button's activity on each text change.
 */
#include "ui/browser/SaveAsDialog.h"

#include "plugin/model/PresetManager.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
// message thread
SaveAsDialog::SaveAsDialog(juce::Component* veilToUse, Listener* listenerToUse)
    : Dialog(veilToUse), titleLabel("Save preset as...", "Save preset as..."),
      nameField("Preset name input field"), listener(listenerToUse)
{
    addAndMakeVisible(titleLabel);
    addAndMakeVisible(nameField);
    addSkinUser(&titleLabel);
    addSkinUser(&textEditorLookAndFeel);
    for (auto* button : {&saveButton, &cancelButton})
    {
        addAndMakeVisible(button);
        addSkinUser(button);
    }
    saveButton.setControlTitle("Save", "");
    saveButton.setText("Save");
    saveButton.setControlColour(toJuceColour(Colors::blue));
    cancelButton.setControlTitle("Cancel", "");
    cancelButton.setText("Cancel");
    titleLabel.setText("Save preset as...", juce::dontSendNotification);
    titleLabel.setJustificationType(juce::Justification::centred);

    nameField.setTitle("Enter preset name...");
    nameField.setTextToShowWhenEmpty("Enter preset name...", juce::Colour(0xFF808080));
    nameField.setSelectAllWhenFocused(true);
    nameField.setLookAndFeel(&textEditorLookAndFeel);
    nameField.setColour(juce::TextEditor::highlightColourId,
                        toJuceColour(Colors::blue).withAlpha(static_cast<juce::uint8>(0x4C)));
    nameField.setColour(juce::TextEditor::textColourId, toJuceColour(Colors::text));
    nameField.setColour(juce::CaretComponent::caretColourId, toJuceColour(Colors::blue));

    saveButton.getButton().onClick = [this] { saveAs(); };
    nameField.onReturnKey = [this] { saveAs(); };
    cancelButton.getButton().onClick = [this] { close(); };
    // Escape is left to the field: only Cancel, Save and Return close the dialog.
    nameField.onTextChange = [this] { saveButton.setActivity(hasUsableName() ? 1.0f : 0.0f); };
    // No text change has happened yet, so the handler above has not run and the empty field's
    // state is set by hand.
    saveButton.setActivity(0.0f);
}

SaveAsDialog::~SaveAsDialog()
{
    // The look and feel is declared after the field and so destroyed before it; the field must let
    // go of it first.
    nameField.setLookAndFeel(nullptr);
}

bool SaveAsDialog::hasUsableName() const
{
    return !DSP::PresetManager::cleanPresetName(nameField.getText().toStdString()).empty();
}

// message thread
void SaveAsDialog::saveAs()
{
    // Return gets here whatever the button's activity, so the name is checked again.
    if (!hasUsableName()) return;
    const auto categories =
        categorySelector != nullptr ? categorySelector->getSelectedCategories() : std::vector<std::string>{};
    // The text goes out as typed, not in the cleaned form used for the test; without a listener
    // the dialog just closes.
    const bool saved =
        listener == nullptr || listener->onSavePresetAs(nameField.getText().toStdString(), categories);
    if (saved) close();
}

// Takes ownership; a null selector takes the rows away. The layout is run by hand because the
// dialog's own size has not changed.
void SaveAsDialog::setCategorySelector(std::unique_ptr<CategorySelector> selector)
{
    categorySelector = std::move(selector);
    if (categorySelector != nullptr) addAndMakeVisible(*categorySelector);
    resized();
}

// message thread
void SaveAsDialog::visibilityChanged()
{
    if (!isVisible()) return;
    toFront(false);
    nameField.toFront(false);
    // The field selects all on focus, so typing replaces a name kept from the last use.
    nameField.grabKeyboardFocus();
}

// message thread
void SaveAsDialog::resized()
{
    const auto s = metrics();
    const auto bw = s.buttonWidth;
    const auto P = s.pageSelectorHeight;
    const auto cx = static_cast<float>(s.centreX);
    // With centreX 300, buttonWidth 100 and margin 10, the field spans 200 to 400, Save 195 to 295
    // and Cancel 305 to 405.
    nameField.setBounds(static_cast<int>(cx - bw), static_cast<int>(static_cast<float>(s.centreY) - 0.5f * P),
                        static_cast<int>(2.0f * bw), static_cast<int>(s.sectionTitleHeight));
    titleLabel.setBounds(s.inset, static_cast<int>(static_cast<float>(nameField.getY()) - P), s.width,
                         static_cast<int>(P));
    // With categories, their rows sit between the field and the buttons.
    float buttonsY = static_cast<float>(nameField.getBottom()) + s.margin;
    if (categorySelector != nullptr)
    {
        // The row count depends on the width, so it is asked for the field's width before the
        // height is set.
        const int rows = categorySelector->getRowCount(static_cast<int>(2.0f * bw));
        categorySelector->setBounds(nameField.getX(), static_cast<int>(buttonsY), nameField.getWidth(),
                                    static_cast<int>(static_cast<float>(rows) * s.sectionTitleHeight));
        buttonsY = static_cast<float>(categorySelector->getBottom()) + s.margin;
    }
    saveButton.setBounds(static_cast<int>(cx - bw - 0.5f * s.margin), static_cast<int>(buttonsY),
                         static_cast<int>(bw), static_cast<int>(P));
    cancelButton.setBounds(static_cast<int>(cx + 0.5f * s.margin), static_cast<int>(buttonsY),
                           static_cast<int>(bw), static_cast<int>(P));
    // Unlike setFont, this also changes text already typed, so a kept name follows the current
    // size.
    if (skin != nullptr) nameField.applyFontToAllText(skin->getTitleFont());
}
} // namespace Korvel::UI
