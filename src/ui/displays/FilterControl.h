#pragma once

#include "dsp/blocks/FilterUIValueProcessor.h"
#include "ui/controls/UIControl.h"
#include "ui/displays/FilterCurve.h"
#include "ui/displays/FrequencyGrid.h"

#include <memory>

namespace Korvel::UI
{
// The magnitude response of one filter of the effect over a logarithmic frequency axis: a thin rounded
// frame around its frequency grid and, over the grid's pixels, the curves with one draggable point per band.
// Message thread; drawn under the message-manager lock.
class FilterControl : public UIControl
{
public:
    FilterControl();
    ~FilterControl() override;

    // The vertical axis (only when min < max does the grid follow; the curve takes any usable range) and
    // the frequency axis of both.
    void setFilterScale(float minGain, float maxGain, float minFrequency, float maxFrequency);
    // Not owning; null unbinds. The points take the filter's band types; the next refresh shows it.
    void setFilterRef(DSP::FilterUIValueProcessor* ref);

    void refresh(double seconds) override;
    void visualizationEnded(Nullable<unsigned long> id) override;
    void init(Container& container, DSP::ParametersData& data) override;
    void resized() override;

    FilterCurve& getCurve() { return *curve; }
    FrequencyGrid& getGrid() { return *grid; }

protected:
    void processClipping(juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void onColourChanged(juce::Colour& newColour) override;
    void onActiveChanged(float newActivity) override;

private:
    // The grid goes first, then the curve, whose cached image is composed over the grid's.
    std::unique_ptr<FilterCurve> curve;
    std::unique_ptr<FrequencyGrid> grid;
};
} // namespace Korvel::UI
