#pragma once

#include "dsp/blocks/FilterUIValueProcessor.h"
#include "ui/controls/UIControl.h"
#include "ui/displays/BiquadFilterPoint.h"
#include "ui/displays/FrequencyAxis.h"

#include <memory>
#include <vector>

namespace Korvel::DSP
{
class Parameter;
}

namespace Korvel::UI
{
// The curves of a filter display and its points. The point curve is the product of the bands as the points
// design them from the parameters; while a band is modulated, each channel of the bound DSP filter gets a
// curve of its own, as the audio really has it. Both are computed once per pixel column and only when
// something changed. Message thread; drawn under the message-manager lock (the filter is asked then too).
class FilterCurve : public UIControl, public BiquadFilterPoint::Listener
{
public:
    FilterCurve();
    ~FilterCurve() override;

    // One point per parameter map, each bound to its band's host parameters.
    void init(Container& container, DSP::ParametersData& data) override;
    // Display refresh: recomputes what changed and repaints only then.
    void refresh(double seconds) override;
    void visualizationEnded(Nullable<unsigned long> id) override;
    void resized() override;

    // Equal or non-finite bounds leave the gain axis as it is. Both re-place every point.
    void setGainRange(float minimum, float maximum);
    void setFrequencyRange(float minimum, float maximum);
    // Not owning; null unbinds. Gives each point the type the filter reports for its band.
    void setFilterRef(DSP::FilterUIValueProcessor* ref);

    void onFilterParameterChanged() override;

    DSP::FilterUIValueProcessor* getFilterRef() const { return filterRef; }
    const std::vector<std::unique_ptr<BiquadFilterPoint>>& getPoints() const { return points; }
    const FrequencyAxis& getAxis() const { return axis; }
    float getMinGain() const { return minGain; }
    float getMaxGain() const { return maxGain; }
    juce::Colour getCurveColour() const { return curveColour; }

    // How many channel curves are drawn: the most channels of a modulated band parameter; without
    // modulation none (or channel 0 for a display without bands); never more than the filter has.
    unsigned long channelCurveCount();

protected:
    void processClipping(juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void onColourChanged(juce::Colour& newColour) override;
    void onActiveChanged(float newActivity) override;

    // Strokes one curve of linear magnitudes, one per column, into `path`; the point curve (and only it,
    // by its colour) also gets a faint fill down to the bottom.
    void paintPath(juce::Graphics& g, juce::Rectangle<float> area, juce::Path& path, const float* magnitudes,
                   unsigned long count, juce::Colour colour);

private:
    void computePointMagnitudes(unsigned long n);
    void rescalePoints();
    unsigned long columnCount() const;

    DSP::FilterUIValueProcessor* filterRef = nullptr;
    // Grown, never shrunk: steady drawing allocates no buffers.
    std::vector<float> frequencies;
    std::vector<float> pointMagnitudes;
    std::vector<std::vector<float>> channelMagnitudes;
    std::vector<DSP::Parameter*> bandParameters;
    std::vector<std::unique_ptr<BiquadFilterPoint>> points;
    FrequencyAxis axis{20.0f, 20000.0f};
    float minGain = -64.0f;
    float maxGain = 64.0f;
    bool needsUpdate = true;
    juce::Colour curveColour;
    // The area of the last draw: its width is the number of frequencies computed.
    juce::Rectangle<float> drawArea;
    juce::Path curvePath;
};
} // namespace Korvel::UI
