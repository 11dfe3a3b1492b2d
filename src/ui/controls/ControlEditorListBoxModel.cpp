#include "ui/controls/ControlEditorListBoxModel.h"

#include "ui/controls/ControlEditorListBoxItem.h"

#include <memory>

namespace Korvel::UI
{
ControlEditorListBoxModel::ControlEditorListBoxModel(const DSP::ParametersData& data, juce::Colour c)
    : parametersData(data), colour(c)
{
}

// message thread
int ControlEditorListBoxModel::getNumRows()
{
    return static_cast<int>(parametersData.parameters.size());
}

void ControlEditorListBoxModel::paintListBoxItem(int, juce::Graphics&, int, int, bool) {}

// message thread
juce::Component* ControlEditorListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing)
{
    // The list box hands over what it holds: whatever is not returned is ours to delete.
    std::unique_ptr<juce::Component> held(existing);
    if (row < 0 || row >= getNumRows()) return nullptr;

    std::unique_ptr<ControlEditorListBoxItem> item(dynamic_cast<ControlEditorListBoxItem*>(held.get()));
    if (item != nullptr)
        held.release();
    else
        item = std::make_unique<ControlEditorListBoxItem>(colour, skin);

    // The list box refreshes its rows on every scroll and selection: a row that still shows its parameter
    // keeps what is being typed, and the focus stays where the user put it.
    if (item->getRow() != row)
        item->setParameterEntry(row, parametersData.parameters[static_cast<std::size_t>(row)], row == 0);
    return item.release();
}

// message thread (accessibility clients)
juce::String ControlEditorListBoxModel::getNameForRow(int row)
{
    if (row < 0 || row >= getNumRows()) return {};
    auto* parameter = parametersData.parameters[static_cast<std::size_t>(row)].audioParameter;
    return parameter != nullptr ? parameter->getName(50) : juce::String();
}
} // namespace Korvel::UI
