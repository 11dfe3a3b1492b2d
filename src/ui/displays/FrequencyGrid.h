#pragma once

#include "ui/controls/UIControl.h"
#include "ui/displays/FrequencyAxis.h"

#include <vector>

namespace Korvel::UI
{
// The background of a display over a logarithmic frequency axis: a line at each of the grid frequencies,
// level lines with their labels (or the short scale of a filter display) and the frequency labels.
// Its owner sets the fields, then calls clearCache(false) and repaint(). Message thread; drawn under the
// message-manager lock.
class FrequencyGrid : public UIControl
{
public:
    FrequencyGrid();

    // Keeps the logarithms with the bounds.
    void setFrequencyRange(float minimum, float maximum) { axis.setRange(minimum, maximum); }
    const FrequencyAxis& getAxis() const { return axis; }

    float topValue = 12.0f;
    float bottomValue = -90.0f;
    // Spacing of the level lines; none are drawn unless it is above 0.
    float valueStep = 6.0f;
    // The labels 100 Hz, 1 kHz and 10 kHz.
    bool showFrequencyLabels = true;
    // A level line every valueStep with its label, or else the short scale (bottom, 0 dB, top and the
    // lines half-way between).
    bool showValueLines = true;
    bool clipToFrame = false;
    std::vector<float> gridFrequencies{
        10.0f,   20.0f,   30.0f,   40.0f,   50.0f,   60.0f,   70.0f,   80.0f,    90.0f,   100.0f,
        200.0f,  300.0f,  400.0f,  500.0f,  600.0f,  700.0f,  800.0f,  900.0f,   1000.0f, 2000.0f,
        3000.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f, 8000.0f, 9000.0f, 10000.0f, 20000.0f};

protected:
    void init(Container&, DSP::ParametersData&) override {}
    void processClipping(juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;

private:
    void drawValueLines(juce::Graphics& g, juce::Rectangle<float> area, float thickness, int labelHeight,
                        int labelLeft);
    void drawShortScale(juce::Graphics& g, juce::Rectangle<float> area, float thickness, int labelHeight,
                        int labelLeft);

    FrequencyAxis axis{10.0f, 22000.0f};
};
} // namespace Korvel::UI
