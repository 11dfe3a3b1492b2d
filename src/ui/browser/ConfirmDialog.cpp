#include "ui/browser/ConfirmDialog.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

namespace Korvel::UI
{
// message thread
ConfirmDialog::ConfirmDialog(juce::Component* veilToUse, Listener* listener)
    : Dialog(veilToUse), messageLabel("Dialog message", "Are you sure you want to delete this preset?")
{
    messageLabel.setJustificationType(juce::Justification::centred);
    for (juce::Component* child :
         std::initializer_list<juce::Component*>{&messageLabel, &cancelButton, &actionButton})
        addAndMakeVisible(child);
    addSkinUser(&messageLabel);
    addSkinUser(&cancelButton);
    addSkinUser(&actionButton);

    cancelButton.setControlTitle("Cancel", "");
    cancelButton.setText("Cancel");
    cancelButton.getButton().onClick = [this] { close(); };
    actionButton.getButton().onClick = [this, listener]
    {
        if (listener != nullptr) listener->onConfirm(action);
        close();
    };
}

void ConfirmDialog::setActionButton(Action newAction)
{
    action = newAction;
    const bool overwrite = action == overwriteAction;
    const juce::String text = overwrite ? "Save" : "Delete";
    actionButton.setControlTitle(text, "");
    actionButton.setText(text);
    actionButton.setControlColour(toJuceColour(overwrite ? Colors::blue : Colors::red));
    messageLabel.setText(overwrite ? "Are you sure you want to overwrite this preset?"
                                   : "Are you sure you want to delete this preset?",
                         juce::dontSendNotification);
}

// message thread
void ConfirmDialog::visibilityChanged()
{
    if (!isVisible()) return;
    toFront(false);
    actionButton.toFront(false);
    actionButton.getButton().grabKeyboardFocus();
}

// message thread
void ConfirmDialog::resized()
{
    const auto s = metrics();
    const auto P = static_cast<int>(s.pageSelectorHeight);
    const auto bw = static_cast<int>(s.buttonWidth);
    messageLabel.setBounds(s.inset, static_cast<int>(static_cast<float>(s.centreY) - s.pageSelectorHeight),
                           s.width, P);
    actionButton.setBounds(static_cast<int>(static_cast<float>(s.centreX) - s.buttonWidth - 0.5f * s.margin),
                           s.centreY, bw, P);
    cancelButton.setBounds(static_cast<int>(static_cast<float>(s.centreX) + 0.5f * s.margin), s.centreY, bw,
                           P);
}
} // namespace Korvel::UI
