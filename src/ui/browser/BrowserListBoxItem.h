#pragma once

#include "plugin/model/PresetObject.h"
#include "ui/browser/BrowserItemButton.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// One row of a browser list: the icon button and the element's name. A click beside the icon reaches the
// list's row, which selects it. Message thread only.
class BrowserListBoxItem : public juce::Component, public SkinUser
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A preset's star changed its favourite flag.
        virtual void onPresetFav() = 0;
    };

    explicit BrowserListBoxItem(Listener* listener);

    // Binds the row to an element (null: an empty row): the name, the star's action and state, or a
    // disabled icon that leaves every click to the row.
    void setObject(DSP::PresetObject* element);
    DSP::PresetObject* getObject() const { return object; }
    BrowserItemButton& getButton() { return *button; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void toggleFavorite();

    Listener* listener;
    DSP::PresetObject* object = nullptr;
    std::unique_ptr<BrowserItemButton> button;
};
} // namespace Korvel::UI
