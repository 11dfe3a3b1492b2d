#pragma once

#include "plugin/ParametersData.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The rows of the control editor: one per parameter entry of the control, in order. Message thread.
class ControlEditorListBoxModel : public juce::ListBoxModel, public SkinUser
{
public:
    ControlEditorListBoxModel(const DSP::ParametersData& parametersData, juce::Colour colour);

    int getNumRows() override;
    // The rows are components of their own.
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool isRowSelected) override;
    juce::Component* refreshComponentForRow(int row, bool isRowSelected,
                                            juce::Component* existingComponentToUpdate) override;
    juce::String getNameForRow(int row) override;

private:
    DSP::ParametersData parametersData;
    juce::Colour colour;
};
} // namespace Korvel::UI
