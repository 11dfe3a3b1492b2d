#pragma once

#include "ui/browser/Dialog.h"
#include "ui/controls/SystemButtonControl.h"
#include "ui/controls/TitleLabel.h"

namespace Korvel::UI
{
// Asks before the browser overwrites or deletes a user preset: a question, the action button and Cancel.
// Message thread only.
class ConfirmDialog : public Dialog
{
public:
    enum Action
    {
        deleteAction = 0,
        overwriteAction = 1
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onConfirm(Action action) = 0;
    };

    // Neither is owned; the listener may be null.
    ConfirmDialog(juce::Component* veil, Listener* listener);

    // The action's text, colour and question; called before each showing.
    void setActionButton(Action action);
    Action getAction() const { return action; }

    void visibilityChanged() override;
    void resized() override;

    TitleLabel messageLabel;
    SystemButtonControl actionButton;
    SystemButtonControl cancelButton;

private:
    Action action = deleteAction;
};
} // namespace Korvel::UI
