/*
 * Draws the background of a display into its cache, from back to front: frequency lines, then
 * level lines or the short scale, then frequency labels. drawInCache takes label size and line
 * thickness from the skin's size reference and hands them to one of the two scale helpers. The
 * helpers depend on the checks made there (a skin with sizes, a usable value range) and on the
 * colour already set in the graphics context.
 */
#include "ui/displays/FrequencyGrid.h"

#include "ui/displays/DisplayMath.h"
#include "ui/skin/Skin.h"

#include <algorithm>

namespace Korvel::UI
{
namespace
{
// Alpha bytes: 0x66 is 102 of 255, or 0.4, as strong as a decade line; 0xa3 is 163, about 0.64, so
// 0 dB stands out.
constexpr std::uint8_t kLineAlpha = 0x66;
constexpr std::uint8_t kZeroLineAlpha = 0xa3;
constexpr int kFrequencyLabelWidth = 50;

// Decades at 0.4, their doubles at 0.1, each further multiple 0.0375 brighter: the 29 default lines
// read as decades with their steps.
float frequencyLineAlpha(std::size_t k)
{
    // Goes by index, not by frequency: index 9 (100 Hz) gives 17 % 9 = 8 and 0.4, index 10 (200
    // Hz) gives 0 and 0.1. A list that doesn't start on a decade with nine entries in each shifts
    // the pattern.
    return 0.1f + 0.0375f * static_cast<float>((k + 8) % 9);
}

void drawLabel(juce::Graphics& g, const juce::String& text, int x, int y, int width, int height)
{
    // At most one line: text too wide for its box is squeezed or shortened, not wrapped.
    g.drawFittedText(text, x, y, width, height, juce::Justification::left, 1);
}
} // namespace

// message thread
FrequencyGrid::FrequencyGrid()
{
    setOpaque(false);
}

// message or render thread, under the message-manager lock
void FrequencyGrid::processClipping(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (clipToFrame && skin != nullptr && skin->getSizeReference() != nullptr)
        g.reduceClipRegion(
            DisplayMath::insetFrame(*skin->getSizeReference(), area.getWidth(), area.getHeight()));
}

// message or render thread, under the message-manager lock
void FrequencyGrid::drawInCache(juce::Graphics& g, juce::Rectangle<float> area)
{
    // drawShortScale dereferences the size reference again without a check, so it relies on this
    // return.
    if (skin == nullptr || skin->getSizeReference() == nullptr) return;
    const SizeReference& sizes = *skin->getSizeReference();
    const float w = area.getWidth();
    const float h = area.getHeight();

    const float labelSize = 0.75f * sizes.scaled(sizes.fontSize);
    juce::Font font = skin->getValueFont();
    // The skin's font is only ever made smaller here, so the text fits the label boxes.
    font.setHeight(std::min(font.getHeight(), labelSize));
    g.setFont(font);
    const int labelHeight = static_cast<int>(labelSize);
    const int labelLeft = static_cast<int>(0.012f * w);
    const float thickness = std::max(1.0f, 0.4f * sizes.scaled(sizes.border));

    for (std::size_t k = 0; k < gridFrequencies.size(); ++k)
    {
        g.setColour(colour.withAlpha(DisplayMath::alphaByte(frequencyLineAlpha(k))));
        // Not clamped: a frequency outside the axis lands outside 0 .. w. On the default axis from
        // 10 Hz to 22 kHz, 100 Hz sits at 1 / 3.342, about 0.3 of the width.
        const float x = axis.position(gridFrequencies[k], w);
        g.drawLine(x, 0.0f, x, h, thickness);
    }

    // A scale with no height places nothing: only the frequency lines.
    if (DisplayMath::isUsableRange(bottomValue, topValue))
    {
        g.setColour(colour.withAlpha(kLineAlpha));
        if (showValueLines)
            drawValueLines(g, area, thickness, labelHeight, labelLeft);
        else
            drawShortScale(g, area, thickness, labelHeight, labelLeft);
    }

    // Set again because the short scale leaves the stronger alpha of its zero line behind.
    g.setColour(colour.withAlpha(kLineAlpha));
    if (showFrequencyLabels)
    {
        const float span = axis.logMaxFrequency - axis.logMinFrequency;
        const char* texts[] = {"100Hz", "1kHz", "10kHz"};
        for (int d = 2; d <= 4; ++d)
        {
            // d is the base-10 logarithm of the labelled frequency, so this is the axis formula
            // with the logarithm already taken: 1 kHz on the default axis is at (3 - 1) / 3.342,
            // about 0.6 of the width.
            const int x = static_cast<int>(w * (static_cast<float>(d) - axis.logMinFrequency) / span);
            drawLabel(g, texts[d - 2], x + labelLeft, 0, kFrequencyLabelWidth, labelHeight);
        }
    }
}

void FrequencyGrid::drawValueLines(juce::Graphics& g, juce::Rectangle<float> area, float thickness,
                                   int labelHeight, int labelLeft)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    juce::Path lines;
    // The top value is excluded: -90 to 12 in steps of 6 gives 17 levels, the last at 6 dB.
    if (valueStep > 0.0f)
        for (float v = bottomValue; v < topValue;)
        {
            const float y = DisplayMath::heightOf(v, bottomValue, topValue, h);
            lines.addLineSegment({0.0f, y, w, y}, thickness);
            drawLabel(g, DisplayMath::shortestText(v) + "dB", labelLeft, static_cast<int>(y) - labelHeight,
                      static_cast<int>(w), labelHeight);
            // A step too small to move v would never end the loop.
            const float next = v + valueStep;
            if (!(next > v)) break;
            v = next;
        }
    // The right and top edges are drawn even when the step allows no levels.
    lines.addLineSegment({w, 0.0f, w, h}, thickness);
    lines.addLineSegment({0.0f, 0.0f, w, 0.0f}, thickness);
    g.fillPath(lines);
}

void FrequencyGrid::drawShortScale(juce::Graphics& g, juce::Rectangle<float> area, float thickness,
                                   int labelHeight, int labelLeft)
{
    const float w = area.getWidth();
    const float h = area.getHeight();
    const int width = static_cast<int>(w);
    const float bottom = DisplayMath::heightOf(bottomValue, bottomValue, topValue, h);
    const float top = DisplayMath::heightOf(topValue, bottomValue, topValue, h);
    const float zero = DisplayMath::heightOf(0.0f, bottomValue, topValue, h);
    const SizeReference& sizes = *skin->getSizeReference();

    drawLabel(g, DisplayMath::shortestText(bottomValue) + " dB", labelLeft,
              static_cast<int>(bottom) - labelHeight, width, labelHeight);
    // The plus sign is added whatever the value, so the scale expects a top above 0 dB. This label
    // hangs below its line; the other two stand above theirs.
    drawLabel(g, "+" + DisplayMath::shortestText(topValue) + " dB", labelLeft, static_cast<int>(top), width,
              labelHeight);
    drawLabel(g, DisplayMath::shortestText(0.0f) + " dB", labelLeft,
              static_cast<int>(zero - 0.75f * sizes.scaled(sizes.fontSize)), width, labelHeight);

    // Half-way is measured in pixels: with top 0, zero 100 and bottom 200, the extra lines are at
    // 150 and 50.
    for (float y : {0.5f * (zero + bottom), 0.5f * (top + zero), bottom, top})
        g.drawLine(0.0f, y, w, y, thickness);
    g.setColour(colour.withAlpha(kZeroLineAlpha));
    g.drawLine(0.0f, zero, w, zero, thickness);
}
} // namespace Korvel::UI
