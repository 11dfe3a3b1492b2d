#pragma once

#include "plugin/AudioParameterData.h"
#include "ui/controls/SystemButtonControl.h"
#include "ui/controls/TextEditorLookAndFeel.h"
#include "ui/controls/UILabel.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// One row of the control editor: the parameter's name, its value as text and "OK". Return or OK reads the
// text into the parameter, into the current undo step, and closes the call-out. Message thread.
class ControlEditorListBoxItem : public juce::Component, public SkinUser
{
public:
    // `skin`: not owned, the editor's. Rows come and go with the list box, so each takes the skin itself.
    ControlEditorListBoxItem(juce::Colour colour, Skin* skin);
    ~ControlEditorListBoxItem() override;

    // Shows the parameter of `row` with its name and current value; `takeFocus`: the keyboard focus at the
    // next paint (the first row, when the call-out shows).
    void setParameterEntry(int row, const DSP::AudioParameterData& entry, bool takeFocus);
    // The row shown, -1 before the first.
    int getRow() const { return row; }

    // Sets the parameter from the text and closes the call-out; text that reads as no value changes nothing
    // and is selected again for retyping. False then.
    bool commit();

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::TextEditor& getTextEditor() { return *textEditor; }
    UILabel& getNameLabel() { return *nameLabel; }
    SystemButtonControl& getOkButton() { return *okButton; }

private:
    int row = -1;
    DSP::AudioParameterData parameterEntry;
    std::unique_ptr<UILabel> nameLabel;
    std::unique_ptr<juce::Component> valueBox;
    std::unique_ptr<juce::TextEditor> textEditor;
    std::unique_ptr<SystemButtonControl> okButton;
    TextEditorLookAndFeel textEditorLookAndFeel;
    juce::Colour colour;
    bool focusOnFirstPaint = false;
};
} // namespace Korvel::UI
