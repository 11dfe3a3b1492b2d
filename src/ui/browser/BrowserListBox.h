#pragma once

#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// A list of the preset browser: rows on a dark rounded plate whose corners show the browser's grey panel.
// Message thread only.
class BrowserListBox : public juce::ListBox, public SkinUser
{
public:
    BrowserListBox();

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

protected:
    // The rows take the new skin when they are refreshed.
    void onSkinChanged() override;

private:
    float cornerSize() const;
};
} // namespace Korvel::UI
