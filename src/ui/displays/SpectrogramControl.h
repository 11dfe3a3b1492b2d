#pragma once

#include "ui/controls/UIControl.h"
#include "ui/displays/FrequencyGrid.h"
#include "ui/displays/SpectrogramView.h"

#include <memory>

namespace Korvel::UI
{
// A spectrum view in front of a light-grey frequency grid with level lines and labels. The control's colour
// is the view's. Message thread.
class SpectrogramControl : public UIControl
{
public:
    SpectrogramControl();

    void resized() override;
    void refresh(double seconds) override;

    SpectrogramView& getView() { return *view; }
    FrequencyGrid& getGrid() { return *grid; }

protected:
    void init(Container& container, DSP::ParametersData& data) override;
    void onColourChanged(juce::Colour& newColour) override;

private:
    // The grid goes first: the view is its child.
    std::unique_ptr<SpectrogramView> view;
    std::unique_ptr<FrequencyGrid> grid;
};
} // namespace Korvel::UI
