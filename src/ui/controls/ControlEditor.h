#pragma once

#include "plugin/ParametersData.h"
#include "ui/render/SkinUser.h"
#include "ui/skin/SizeReference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

namespace Korvel::UI
{
class ControlEditorListBoxModel;

// The content of the control editor's call-out: one row per parameter of the control, 3.5 rows seen at most.
// Message thread.
class ControlEditor : public juce::Component, public SkinUser
{
public:
    // `skin`: not owned, the editor's; set before anything is laid out.
    ControlEditor(const DSP::ParametersData& parametersData, juce::Colour colour, Skin* skin);
    ~ControlEditor() override;

    void resized() override;

    // 8 font sizes wide; 3 font sizes per row, 3.5 rows at most (more scroll), and a margin above and below.
    static juce::Point<int> getPreferredSize(const SizeReference& reference, std::size_t rows);

    juce::ListBox& getListBox() { return *listBox; }

private:
    std::unique_ptr<juce::ListBox> listBox;
    std::unique_ptr<ControlEditorListBoxModel> model;
};
} // namespace Korvel::UI
