/*
 * Fills the control editor's pop-up with a list box whose rows come from a model over the
 * control's parameters. getPreferredSize gives the size to open it with, and resized places the
 * list inside a margin.
 */
#include "ui/controls/ControlEditor.h"

#include "ui/controls/ControlEditorListBoxModel.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinRecipes.h"

#include <algorithm>

namespace Korvel::UI
{
ControlEditor::ControlEditor(const DSP::ParametersData& parametersData, juce::Colour colour, Skin* editorSkin)
    : listBox(std::make_unique<juce::ListBox>(juce::String())),
      model(std::make_unique<ControlEditorListBoxModel>(parametersData, colour))
{
    setSkin(editorSkin);
    addAndMakeVisible(*listBox);
    addSkinUser(model.get());

    listBox->setColour(juce::ListBox::backgroundColourId, juce::Colour());
    listBox->getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId,
                                              SkinRecipes::times(colour, 2.0f / 3.0f));
    listBox->setModel(model.get());
    // Needs the model set first: without one the list has no rows to select.
    listBox->selectRow(0);
    listBox->toFront(true);
}

// The model is declared after the list box and so would be destroyed while the list still points
// to it.
ControlEditor::~ControlEditor()
{
    // The list box must not reach the model while either dies.
    listBox->setModel(nullptr);
}

// any thread
juce::Point<int> ControlEditor::getPreferredSize(const SizeReference& reference, std::size_t rows)
{
    // With font size 10, margin 2 and five rows: rows of 30, width 80, height 30 * 3.5 + 4 = 109.
    const float fontSize = reference.scaled(reference.fontSize);
    const float rowHeight = static_cast<float>(static_cast<int>(3.0f * fontSize));
    const float margin = std::max(1.0f, reference.scaled(reference.margin));
    return {static_cast<int>(8.0f * fontSize),
            static_cast<int>(rowHeight * std::min(static_cast<float>(rows), 3.5f) + 2.0f * margin)};
}

// message thread
void ControlEditor::resized()
{
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    if (reference == nullptr) return;

    const int m = static_cast<int>(std::max(1.0f, reference->scaled(reference->margin)));
    listBox->setBounds(m, m, std::max(0, getWidth() - 2 * m), std::max(0, getHeight() - 2 * m));
    // Cut to whole pixels as in getPreferredSize, so that the rows fill the height worked out
    // there.
    listBox->setRowHeight(std::max(1, static_cast<int>(3.0f * reference->scaled(reference->fontSize))));
}
} // namespace Korvel::UI
