#pragma once

#include "dsp/blocks/Spectrogram.h"
#include "dsp/blocks/UiValueSmoother.h"
#include "ui/controls/UIControl.h"
#include "ui/displays/FrequencyAxis.h"

#include <vector>

namespace Korvel::UI
{
// A magnitude spectrum over a logarithmic frequency axis: every bin's peak is held and falls back with a
// time constant of 120 ms, the bins are mapped onto pixel columns by frequency (a column shows its loudest
// bin) and drawn as a smooth line with a faint fill, or as bars. Message thread; drawn under the
// message-manager lock.
class SpectrogramView : public UIControl
{
public:
    // The most bins shown: the smoother's size.
    static constexpr unsigned long kMaxBins = DSP::UiValueSmoother::kMaxValues;

    SpectrogramView();

    // The analysis to show; nothing is drawn until one with magnitudes is given. Each refresh has it
    // analyse the newest window the audio thread handed over (its arrays may also be fixed ones).
    void setSpectrum(const DSP::Spectrogram::Output& output);

    // Smooths the latest analysis and repaints when the held spectrum changed.
    void refresh(double seconds) override;

    // Points of the line through per-column levels (0 bottom .. 1 top) in an area of the given size: each
    // column with a level, skipping one equal to the previous point's (and a first level of exactly 0).
    static std::vector<juce::Point<float>> linePoints(const float* columns, int width, float height);
    // A cubic Hermite curve sampled through the points, about one sample per pixel of x.
    static juce::Path curveThrough(const std::vector<juce::Point<float>>& points);

    const std::vector<float>& getColumnValues() const { return columnValues; }
    unsigned long getShownCount() const { return shownCount; }
    // The smoothed spectrum in dB; null until a refresh found a change.
    const float* getDisplayValues() const { return displayValues; }

    void setFrequencyRange(float minimum, float maximum) { axis.setRange(minimum, maximum); }
    const FrequencyAxis& getAxis() const { return axis; }

    // 1 smooth line with fill, 0 bars, anything else draws nothing.
    int drawMode = 1;
    float topValue = 12.0f;
    float bottomValue = -90.0f;
    // Louder bins (and NaN) are drawn at this level.
    float ceilingValue = 24.0f;
    // The smoothing's silence threshold.
    float floorValue = -120.0f;
    bool clipToFrame = false;
    float lineAlpha = 1.0f;
    juce::Colour curveColour;

    void resized() override {}

protected:
    void init(Container& container, DSP::ParametersData& data) override;
    void processClipping(juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;
    void onColourChanged(juce::Colour&) override {}

private:
    friend class SpectrogramControl;

    static constexpr int kDefaultColumns = 300;

    float level(float decibels) const;
    void mapBins(int width);
    void drawLine(juce::Graphics& g, int width, float height) const;
    void drawBars(juce::Graphics& g, int width, float height) const;

    DSP::Spectrogram::Output source;
    // Points into the smoother once a refresh found a change; holds `shownCount` values.
    const float* displayValues = nullptr;
    // Read once per refresh, at most the smoother's size; drawing uses this one.
    unsigned long shownCount = 0;
    FrequencyAxis axis{10.0f, 22000.0f};
    std::vector<float> columnValues;
    // The magnitudes as read once per refresh, NaN replaced by the ceiling (the smoother would lose it).
    std::vector<float> input;
    DSP::UiValueSmoother smoother{120.0f, true};
};
} // namespace Korvel::UI
