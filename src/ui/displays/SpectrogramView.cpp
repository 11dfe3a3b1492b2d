/*
 * Turns an analysis result into a cached picture in two stages. A refresh copies the magnitudes
 * into a private buffer and smooths them; if the smoother reports a change, it drops the cache and
 * asks for a repaint. Drawing then maps the held decibel values onto pixel columns and builds the
 * line or the bars from those columns alone. The bin count taken at refresh links the stages,
 * while the frequencies are read from the source again at draw time.
 */
#include "ui/displays/SpectrogramView.h"

#include "ui/displays/DisplayMath.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Korvel::UI
{
namespace
{
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();
constexpr float kLowestLevel = -1.0f;
} // namespace

SpectrogramView::SpectrogramView() : input(kMaxBins, 0.0f)
{
    setOpaque(false);
    curveColour = toJuceColour(Colors::white);
}

void SpectrogramView::setSpectrum(const DSP::Spectrogram::Output& output)
{
    source = output;
}

void SpectrogramView::init(Container&, DSP::ParametersData&)
{
    if (columnValues.size() != kDefaultColumns) columnValues.assign(kDefaultColumns, 0.0f);
}

void SpectrogramView::refresh(double seconds)
{
    if (source.magnitudes == nullptr) return;
    source.update();
    // The count is read once: the audio thread may change it while the buffers are read.
    const unsigned long count = source.count != nullptr ? *source.count : 0;
    // The clamp keeps the loop inside `input`, which was sized to the same maximum in the
    // constructor.
    shownCount = std::min(count, DSP::UiValueSmoother::kMaxValues);
    for (unsigned long i = 0; i < shownCount; ++i)
    {
        const float v = source.magnitudes[i];
        input[i] = std::isnan(v) ? ceilingValue : v;
    }
    // Without a change the cached picture stays valid, so nothing is cleared or repainted.
    if (!smoother.smooth(input.data(), shownCount, seconds, floorValue)) return;
    displayValues = smoother.values();
    clearCache(true);
    repaint();
}

void SpectrogramView::processClipping(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (!clipToFrame || skin == nullptr || skin->getSizeReference() == nullptr) return;
    g.reduceClipRegion(DisplayMath::insetFrame(*skin->getSizeReference(), area.getWidth(), area.getHeight()));
}

float SpectrogramView::level(float decibels) const
{
    // NaN is tested first because std::min would return it unchanged. With the default range, -90
    // dB gives 0, -39 dB gives 0.5 and 12 dB gives 1; the 24 dB ceiling gives about 1.12, above
    // the top edge. drawInCache checks the range before this division is reached.
    const float v = std::isnan(decibels) ? ceilingValue : std::min(decibels, ceilingValue);
    return (v - bottomValue) / (topValue - bottomValue);
}

void SpectrogramView::mapBins(int width)
{
    // Minus infinity marks a column that no bin fell into; both drawing modes skip it. The vector
    // must already hold `width` entries, which drawInCache ensures.
    std::fill_n(columnValues.begin(), width, kMinusInfinity);
    const unsigned long n = shownCount;
    if (n == 0 || width <= 0) return;
    // Bin 0 goes to the first column whatever its frequency, since a logarithmic axis has no place
    // for 0 Hz.
    columnValues[0] = level(displayValues[0]);
    if (source.frequencies == nullptr) return;
    const float w = static_cast<float>(width);
    const float span = axis.logMaxFrequency - axis.logMinFrequency;
    for (unsigned long i = 1; i < n; ++i)
    {
        const float f = source.frequencies[i];
        // Frequencies are all 0 before the first analysis.
        if (!(std::isfinite(f) && f > 0.0f)) continue;
        // With log limits 1 and 4.342 (10 Hz to 22 kHz) and 300 columns, 100 Hz gives 300 * 1 /
        // 3.342 = 89.8, so column 90.
        const float x = std::round(w * (std::log10(f) - axis.logMinFrequency) / span);
        // A bin that rounds to exactly `w` is dropped, as it would index one past the drawn
        // columns. The negated form rejects NaN too.
        if (!(x >= 0.0f && x < w)) continue;
        float& column = columnValues[static_cast<std::size_t>(x)];
        column = std::max(column, level(displayValues[i]));
    }
}

std::vector<juce::Point<float>> SpectrogramView::linePoints(const float* columns, int width, float height)
{
    std::vector<juce::Point<float>> points;
    float last = 0.0f;
    for (int i = 0; i < width; ++i)
    {
        if (!(columns[i] > kMinusInfinity)) continue;
        // Silence maps to a level near the lowest float; one area height below the bottom is enough, and
        // keeps the rasteriser's coordinates in range.
        const float v = std::max(columns[i], kLowestLevel);
        // Levels 0.5, 0.5, 0.7 in a height of 100 give the points (0, 50) and (2, 30).
        if (v != last)
        {
            points.emplace_back(static_cast<float>(i), (1.0f - v) * height);
            last = v;
        }
    }
    return points;
}

juce::Path SpectrogramView::curveThrough(const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    if (points.empty()) return path;
    path.startNewSubPath(points[0]);
    const std::size_t m = points.size() - 1;
    if (m == 0) return path;
    // Inner points use half the gap between their neighbours, end points the gap to their single
    // neighbour. The early returns guarantee at least two points here.
    const auto tangent = [&](std::size_t k)
    {
        if (k == 0) return points[1] - points[0];
        if (k == m) return points[m] - points[m - 1];
        return (points[k + 1] - points[k - 1]) / 2.0f;
    };
    for (std::size_t k = 0; k < m; ++k)
    {
        const auto p0 = points[k];
        const auto p1 = points[k + 1];
        const auto t0 = tangent(k);
        const auto t1 = tangent(k + 1);
        // Points 5 pixels apart get 5 steps; the minimum of 1 keeps the division below from being
        // by zero. At t = 0 and t = 1 the formula yields p0 and p1, so the curve passes through
        // the points themselves.
        const int steps = std::max(1, static_cast<int>(std::floor(p1.x - p0.x)));
        for (int s = 0; s <= steps; ++s)
        {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const float t2 = t * t;
            const float t3 = t2 * t;
            path.lineTo(p0 * (2.0f * t3 - 3.0f * t2 + 1.0f) + t0 * (t3 - 2.0f * t2 + t) +
                        p1 * (-2.0f * t3 + 3.0f * t2) + t1 * (t3 - t2));
        }
    }
    return path;
}

void SpectrogramView::drawLine(juce::Graphics& g, int width, float height) const
{
    const auto points = linePoints(columnValues.data(), width, height);
    if (points.empty()) return;
    auto path = curveThrough(points);
    g.setColour(curveColour.withAlpha(DisplayMath::alphaByte(lineAlpha)));
    // Stroked before the path is extended to the bottom corners; otherwise the outline would also
    // run along the sides and the bottom.
    g.strokePath(path, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    path.lineTo(static_cast<float>(width), height);
    path.lineTo(0.0f, height);
    // JUCE fills an open sub-path without its closing edge.
    path.closeSubPath();
    g.setColour(colour.withAlpha(static_cast<std::uint8_t>(0x33)));
    g.fillPath(path);
}

void SpectrogramView::drawBars(juce::Graphics& g, int width, float height) const
{
    juce::Path path;
    for (int i = 0; i < width; ++i)
    {
        const float v = columnValues[static_cast<std::size_t>(i)];
        if (v > 0.0f)
        {
            const float x = static_cast<float>(i);
            path.addLineSegment({x, (1.0f - v) * height, x, height}, 1.0f);
        }
    }
    g.setColour(colour);
    g.fillPath(path);
}

void SpectrogramView::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    const int width = static_cast<int>(area.getWidth());
    // The vector grows but never shrinks, so after a narrower draw its tail holds old values; the
    // mapping and drawing stay within `width`.
    if (width > 0 && columnValues.size() < static_cast<std::size_t>(width))
        columnValues.resize(static_cast<std::size_t>(width), 0.0f);
    if (displayValues == nullptr || width <= 0 || !DisplayMath::isUsableRange(bottomValue, topValue)) return;
    mapBins(width);
    if (drawMode == 1)
        drawLine(g, width, area.getHeight());
    else if (drawMode == 0)
        drawBars(g, width, area.getHeight());
}
} // namespace Korvel::UI
