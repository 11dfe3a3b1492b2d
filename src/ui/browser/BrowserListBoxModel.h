#pragma once

#include "plugin/model/PresetObject.h"
#include "ui/browser/BrowserListBoxItem.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korvel::UI
{
// The rows of a browser list over banks or presets the preset manager owns. The elements are replaced as a
// whole after every rescan or sort, which invalidates the old pointers. Message thread only.
class BrowserListBoxModel : public juce::ListBoxModel, public SkinUser, private BrowserListBoxItem::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A row was selected by a click, a key or code.
        virtual void onItemSelected(BrowserListBoxModel* model, DSP::PresetObject* object, int row) = 0;
        virtual void onItemDoubleClicked(BrowserListBoxModel* model, DSP::PresetObject* object, int row) = 0;
        // A preset's star changed its favourite flag and its "Favorites" bank entries.
        virtual void onPresetFav() = 0;
    };

    // The listener may be null.
    explicit BrowserListBoxModel(Listener* listener);

    // The owner then updates the list's content.
    void setElements(std::vector<DSP::PresetObject*> newElements);
    const std::vector<DSP::PresetObject*>& getElements() const { return elements; }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow(int row, bool isRowSelected, juce::Component* existing) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& e) override;
    // Nothing selected (a negative row) is not reported.
    void selectedRowsChanged(int lastRowSelected) override;

private:
    void onPresetFav() override;
    DSP::PresetObject* elementAt(int row) const;

    Listener* listener;
    std::vector<DSP::PresetObject*> elements;
};
} // namespace Korvel::UI
