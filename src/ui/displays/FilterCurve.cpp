#include "ui/displays/FilterCurve.h"

#include "dsp/framework/Parameter.h"
#include "dsp/framework/VisualizableValue.h"
#include "dsp/vector/Vec.h"
#include "ui/displays/DisplayMath.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <algorithm>

namespace Korvel::UI
{
namespace
{
constexpr std::uint8_t kInactiveCurveAlpha = 0x66;
constexpr std::uint8_t kFillAlpha = 0x1a;

void growTo(std::vector<float>& buffer, std::size_t n)
{
    if (buffer.size() < n) buffer.resize(n);
}
} // namespace

// message thread
FilterCurve::FilterCurve() : curveColour(toJuceColour(Colors::white))
{
    setOpaque(false);
}

// message thread
FilterCurve::~FilterCurve()
{
    // Last first; each leaves this component as it goes.
    while (!points.empty())
        points.pop_back();
}

// message thread
void FilterCurve::init(Container&, DSP::ParametersData& data)
{
    if (&data != &parametersData) parametersData = data;
    const std::size_t count = parametersData.parameterMaps.size();
    for (std::size_t b = 0; b < count; ++b)
    {
        FilterParameterData hostParameters;
        juce::AudioParameterFloat** slots[] = {&hostParameters.frequency, &hostParameters.resonance,
                                               &hostParameters.gain};
        for (unsigned long key = 0; key < 3; ++key)
        {
            const auto* entry = parametersData.getParameterData(b, key);
            if (entry == nullptr) continue;
            if (auto* parameter = dynamic_cast<DSP::Parameter*>(entry->parameter))
                bandParameters.push_back(parameter);
            *slots[key] = dynamic_cast<juce::AudioParameterFloat*>(entry->audioParameter);
        }

        auto point = std::make_unique<BiquadFilterPoint>(this);
        // Sends the band's values to the point at once, before it is shown.
        point->setAttachment(std::make_unique<BiquadFilterPointAttachment>(*point, hostParameters));
        auto& added = *points.emplace_back(std::move(point));
        // Not a cached child: the curve's clearing does not reach it, and its image starts empty.
        addAndMakeVisible(added);
        addSkinUser(&added);
        added.setControlColour(colour);
        added.setActivity(activity);
        // A single band leaves the right click to the whole display.
        added.setEditorMode(count < 2 ? editorFromEnclosingControl : editorAllowed);

        // Its own record holds its band only, so its value editor edits that band.
        DSP::ParametersData band;
        band.addGroup(parametersData.parameterMaps[b]);
        added.setBandParameters(band);
        addHistoryUser(&added);
    }
}

// message thread
void FilterCurve::setGainRange(float minimum, float maximum)
{
    // An axis of no height, or not a number, would place every point and curve at NaN.
    if (!DisplayMath::isUsableRange(minimum, maximum)) return;
    minGain = minimum;
    maxGain = maximum;
    rescalePoints();
    resized();
}

// message thread
void FilterCurve::setFrequencyRange(float minimum, float maximum)
{
    axis.setRange(minimum, maximum);
    rescalePoints();
    resized();
}

void FilterCurve::rescalePoints()
{
    for (auto& point : points)
        point->setFilterScale(axis.logMinFrequency, axis.logMaxFrequency, minGain, maxGain);
}

// message thread
void FilterCurve::setFilterRef(DSP::FilterUIValueProcessor* ref)
{
    filterRef = ref;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        if (ref != nullptr) points[i]->setFilterType(ref->getType(i));
        points[i]->setFilterScale(axis.logMinFrequency, axis.logMaxFrequency, minGain, maxGain);
    }
}

// message thread, from a point
void FilterCurve::onFilterParameterChanged()
{
    needsUpdate = true;
}

// message thread
void FilterCurve::resized()
{
    if (getWidth() == 0 || getHeight() == 0) return;
    clearCache(true);
    if (points.empty() || filterRef == nullptr || skin == nullptr || skin->getSizeReference() == nullptr)
        return;
    const SizeReference& sizes = *skin->getSizeReference();
    const int side = static_cast<int>(2.0f * sizes.scaledAtLeastOne(sizes.thickness));
    for (auto& point : points)
        point->setSize(side, side);
}

// message or render thread, under the message-manager lock
void FilterCurve::processClipping(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (skin != nullptr && skin->getSizeReference() != nullptr)
        g.reduceClipRegion(
            DisplayMath::insetFrame(*skin->getSizeReference(), area.getWidth(), area.getHeight()));
}

unsigned long FilterCurve::columnCount() const
{
    const float width = drawArea.getWidth();
    return width > 0.0f ? static_cast<unsigned long>(width) : 0ul;
}

// message or render thread, under the message-manager lock
unsigned long FilterCurve::channelCurveCount()
{
    // Without a filter there is nothing to ask: the point curve alone.
    if (filterRef == nullptr) return 0;
    unsigned long channels = 0;
    for (auto* parameter : bandParameters)
        if (const auto* value = parameter->getModulatedValue();
            value != nullptr && value->state.load() == DSP::VisualizableValue::kShown)
            channels = std::max(channels, value->channelCount.load());
    unsigned long n = channels > 0 ? channels : (points.empty() ? 1ul : 0ul);
    // A layout change can leave a modulated band with more channels than the filter was prepared for.
    n = std::min(n, filterRef->getChannelCount());
    while (channelMagnitudes.size() < n)
        channelMagnitudes.emplace_back(frequencies.size(), 1.0f);
    return n;
}

void FilterCurve::computePointMagnitudes(unsigned long n)
{
    if (n == 0) return;
    DSP::Vec::fill(pointMagnitudes.data(), 1.0f, n);
    for (auto& point : points)
        point->getCoefficients().magnitudesForFrequencies(frequencies.data(), pointMagnitudes.data(), n);
}

// message or render thread, under the message-manager lock
void FilterCurve::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    drawArea = area;
    const unsigned long n = columnCount();
    growTo(frequencies, n);
    growTo(pointMagnitudes, n);
    for (auto& buffer : channelMagnitudes)
        growTo(buffer, n);

    axis.fillRamp(frequencies.data(), n);
    computePointMagnitudes(n);

    const unsigned long channels = channelCurveCount();
    for (unsigned long i = 0; i < channels; ++i)
        filterRef->magnitudesForFrequencies(frequencies.data(), channelMagnitudes[i].data(), n, i, true);

    // Channel curves only while fully active: a fading display shows its bands' curve alone.
    if (activity == 1.0f)
        for (unsigned long i = 0; i < channels; ++i)
            paintPath(g, area, curvePath, channelMagnitudes[i].data(), n,
                      DisplayMath::channelCurveColour(colour, static_cast<int>(i)));

    if (!points.empty())
        paintPath(g, area, curvePath, pointMagnitudes.data(), n,
                  activity == 0.0f ? curveColour.withAlpha(kInactiveCurveAlpha) : curveColour);
}

void FilterCurve::paintPath(juce::Graphics& g, juce::Rectangle<float> area, juce::Path& path,
                            const float* magnitudes, unsigned long count, juce::Colour curve)
{
    if (count == 0 || skin == nullptr || skin->getSizeReference() == nullptr) return;
    const SizeReference& sizes = *skin->getSizeReference();
    const float height = area.getHeight();
    path.clear();
    for (unsigned long x = 0; x < count; ++x)
    {
        const float y = DisplayMath::heightOf(DisplayMath::decibels(magnitudes[x]), minGain, maxGain, height);
        if (x == 0)
            path.startNewSubPath(0.0f, y);
        else
            path.lineTo(static_cast<float>(x), y);
    }
    g.setColour(curve);
    g.strokePath(path, juce::PathStrokeType(std::max(1.0f, 0.75f * sizes.scaled(sizes.border)),
                                            juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    path.lineTo(area.getWidth(), height);
    path.lineTo(0.0f, height);
    path.closeSubPath();
    // The point curve, while not greyed out, and only it.
    if (curve == curveColour)
    {
        g.setColour(curve.withAlpha(kFillAlpha));
        g.fillPath(path);
    }
}

// message thread
void FilterCurve::refresh(double)
{
    bool changed = false;
    const unsigned long n = columnCount();
    if (needsUpdate)
    {
        computePointMagnitudes(n);
        needsUpdate = false;
        changed = true;
    }
    const unsigned long channels = channelCurveCount();
    for (unsigned long i = 0; i < channels; ++i)
        if (filterRef->magnitudesForFrequencies(frequencies.data(), channelMagnitudes[i].data(), n, i, false))
            changed = true;
    if (changed)
    {
        clearCache(true);
        repaint();
    }
}

// message thread
void FilterCurve::visualizationEnded(Nullable<unsigned long>)
{
    clearCache(false);
    repaint();
}

// message thread
void FilterCurve::onColourChanged(juce::Colour& newColour)
{
    for (auto& point : points)
        point->setControlColour(newColour);
}

// message thread
void FilterCurve::onActiveChanged(float newActivity)
{
    for (auto& point : points)
        point->setActivity(newActivity);
}
} // namespace Korvel::UI
