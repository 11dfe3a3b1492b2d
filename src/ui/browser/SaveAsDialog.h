#pragma once

#include "ui/browser/CategorySelector.h"
#include "ui/browser/Dialog.h"
#include "ui/controls/SystemButtonControl.h"
#include "ui/controls/TextEditorLookAndFeel.h"
#include "ui/controls/TitleLabel.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvel::UI
{
// Asks for the name (and, for a product with categories, the categories) of a new user preset. Save stays
// inactive while the typed name leaves no usable file name. The typed text is kept between uses. Message
// thread only.
class SaveAsDialog : public Dialog
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // False keeps the dialog open with the name as typed: the preset could not be written (reported).
        virtual bool onSavePresetAs(std::string name, std::vector<std::string> categories) = 0;
    };

    // Neither is owned; the listener may be null.
    SaveAsDialog(juce::Component* veil, Listener* listener);
    ~SaveAsDialog() override;

    // Saves when the name is usable, and closes when the listener saved.
    void saveAs();
    // Whether the typed text leaves a file name.
    bool hasUsableName() const;

    // Given by the browser when the product declares categories: shown under the name field.
    void setCategorySelector(std::unique_ptr<CategorySelector> selector);
    CategorySelector* getCategorySelector() const { return categorySelector.get(); }

    void visibilityChanged() override;
    void resized() override;

    TitleLabel titleLabel;
    juce::TextEditor nameField;

private:
    // Declared after the field: the field lets go of it first (and the destructor makes sure).
    TextEditorLookAndFeel textEditorLookAndFeel;

public:
    SystemButtonControl saveButton;
    SystemButtonControl cancelButton;

private:
    Listener* listener;
    std::unique_ptr<CategorySelector> categorySelector;
};
} // namespace Korvel::UI
