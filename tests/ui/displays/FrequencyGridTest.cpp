/*
 * Draws a frequency and level grid into a RecordingContext and checks the recorded fills and
 * glyphs instead of pixels; the clipping test alone reads an image back. GridCanvas sets up a 600
 * x 300 grid, a test adjusts its public settings, and draw() returns what was recorded. The
 * helpers then find lines by shape: tall thin fills are frequency lines, wide flat sub-paths are
 * value lines. Expected positions are worked out in the tests from the same logarithmic and linear
 * scales.
 */
#include "DisplayTestKit.h"
#include "RecordingContext.h"
#include "ui/displays/DisplayMath.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// A 600 x 300 grid drawn into a recording context, one unit per pixel.
struct GridCanvas
{
    GridCanvas()
    {
        grid.setSkin(&skin);
        grid.setControlColour(juce::Colours::white);
        grid.setSize(600, 300);
    }

    // The returned reference is to the context the canvas owns, and the next draw() replaces it.
    // Results taken from an earlier draw by reference or pointer must not be used after that.
    RecordingContext& draw()
    {
        image = juce::Image(juce::Image::ARGB, 600, 300, true, juce::SoftwareImageType());
        context = std::make_unique<RecordingContext>(image);
        juce::Graphics g(*context);
        grid.drawInCache(g, {0.0f, 0.0f, 600.0f, 300.0f});
        return *context;
    }

    // The filter display's grid.
    void asFilterDisplay(float bottom, float top)
    {
        grid.setFrequencyRange(20.0f, 20000.0f);
        grid.showFrequencyLabels = false;
        grid.showValueLines = false;
        grid.bottomValue = bottom;
        grid.topValue = top;
    }

    // The skin keeps the address of sizes, so sizes is declared first and outlives it.
    UnitSizes sizes;
    RecordingSkin skin{&sizes};
    GridProbe grid;
    juce::Image image;
    std::unique_ptr<RecordingContext> context;
};

// The bounds of each sub-path (one per line segment added to a path).
std::vector<juce::Rectangle<float>> segmentsOf(const juce::Path& path)
{
    // Several lines can share one path and so one fill, whose overall bounds would hide the single
    // lines. Splitting at each new sub-path brings them back.
    std::vector<juce::Rectangle<float>> segments;
    juce::Path::Iterator it(path);
    juce::Path current;
    auto flush = [&]
    {
        if (!current.isEmpty()) segments.push_back(current.getBounds());
        current.clear();
    };
    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
        {
            flush();
            current.startNewSubPath(it.x1, it.y1);
        }
        else if (it.elementType == juce::Path::Iterator::lineTo)
            current.lineTo(it.x1, it.y1);
    }
    // The last sub-path has no successor to trigger the flush, so it is collected here.
    flush();
    return segments;
}

// Vertical lines across the whole height, by their centre x.
std::vector<RecordingContext::Fill> verticalLines(const RecordingContext& c)
{
    std::vector<RecordingContext::Fill> lines;
    for (const auto& f : c.fills)
        if (f.bounds().getHeight() >= 299.0f && f.bounds().getWidth() <= 1.01f) lines.push_back(f);
    return lines;
}

// Points into the context's own fills, so it is valid as long as that context is; null if no tall
// fill is centred within 0.01 of x.
const RecordingContext::Fill* verticalLineAt(const RecordingContext& c, float x)
{
    for (const auto& f : c.fills)
        if (f.bounds().getHeight() >= 299.0f && std::abs(f.bounds().getCentreX() - x) < 0.01f) return &f;
    return nullptr;
}

// Counts sub-paths, not fills, so a line drawn twice at the same height shows up as 2.
int horizontalLinesAt(const std::vector<RecordingContext::Fill>& fills, float y)
{
    int n = 0;
    for (const auto& f : fills)
        for (const auto& s : segmentsOf(f.path))
            if (s.getWidth() >= 599.0f && std::abs(s.getCentreY() - y) < 0.01f) ++n;
    return n;
}
} // namespace

TEST(FrequencyGrid, LinesOfTheDecadesAreBrightestAndEachStepBetweenABitBrighter)
{
    GridCanvas canvas;
    canvas.asFilterDisplay(-24.0f, 24.0f);
    const auto& drawn = canvas.draw();

    // Nine lines each for the decades from 10, 100 and 1000 Hz, then 10 and 20 kHz: 9 + 9 + 9 + 2
    // = 29.
    EXPECT_EQ(verticalLines(drawn).size(), 29u) << "10 Hz too, left of the area";
    const std::pair<float, int> lines[] = {{20.0f, 26},    {30.0f, 35},     {90.0f, 92},   {100.0f, 102},
                                           {1000.0f, 102}, {10000.0f, 102}, {20000.0f, 26}};
    for (const auto& [frequency, alpha] : lines)
    {
        const float x = 600.0f * (std::log10(frequency) - std::log10(20.0f)) / 3.0f;
        const auto* line = verticalLineAt(drawn, x);
        ASSERT_NE(line, nullptr) << frequency;
        EXPECT_EQ(line->colour.getAlpha(), alpha) << frequency;
        EXPECT_FLOAT_EQ(line->bounds().getWidth(), 1.0f) << "thickness: at least one pixel";
    }
    EXPECT_NE(verticalLineAt(drawn, 139.79f), nullptr);
    EXPECT_NE(verticalLineAt(drawn, 339.79f), nullptr);
    EXPECT_NE(verticalLineAt(drawn, 539.79f), nullptr);
}

TEST(FrequencyGrid, TheFilterDisplaysShortScaleLabelsTheEdgesAndZero)
{
    GridCanvas canvas;
    canvas.asFilterDisplay(-24.0f, 24.0f);
    const auto& drawn = canvas.draw();

    const auto dim = drawn.fillsWithAlpha(0x66);
    // 48 dB over 300 pixels puts 12 dB every 75 pixels, so these are +24, +12, -12 and -24 dB.
    // Zero falls at 150 and is checked by its own alpha below.
    for (float y : {0.0f, 75.0f, 225.0f, 300.0f})
        EXPECT_EQ(horizontalLinesAt(dim, y), 1) << y;
    EXPECT_EQ(horizontalLinesAt(dim, 150.0f), 0);
    EXPECT_EQ(horizontalLinesAt(drawn.fillsWithAlpha(0xa3), 150.0f), 1) << "0 dB stands out";

    const auto bottom = drawn.findText("-24 dB");
    const auto top = drawn.findText("+24 dB");
    const auto zero = drawn.findText("0 dB");
    ASSERT_TRUE(bottom && top && zero);
    EXPECT_GT(bottom->y, 280.0f);
    EXPECT_LE(bottom->y, 300.0f) << "just above the bottom line";
    EXPECT_LT(top->y, 20.0f);
    EXPECT_LT(zero->y, 150.0f) << "above the middle line";
    EXPECT_GT(zero->y, 135.0f);
    EXPECT_EQ(drawn.findText("100Hz"), std::nullopt) << "no frequency labels on a filter display";
    for (const auto& glyph : drawn.glyphs)
        EXPECT_EQ(glyph.colour.getAlpha(), 0x66);

    // ±12 the same way.
    canvas.asFilterDisplay(-12.0f, 12.0f);
    const auto& twelve = canvas.draw();
    EXPECT_TRUE(twelve.findText("-12 dB") && twelve.findText("+12 dB"));
}

TEST(FrequencyGrid, ValueLinesRunEveryStepFromTheBottomToBelowTheTop)
{
    GridCanvas canvas; // the spectrogram's defaults: 10 Hz to 22 kHz, -90 to +12 dB in steps of 6
    const auto& drawn = canvas.draw();

    const auto dim = drawn.fillsWithAlpha(0x66);
    for (float v = -90.0f; v < 12.0f; v += 6.0f)
    {
        // Levels run upwards while y runs down: -90 gives 300, the bottom edge, and 0 gives (1 -
        // 90 / 102) * 300, about 35.3.
        const float y = (1.0f - (v + 90.0f) / 102.0f) * 300.0f;
        EXPECT_EQ(horizontalLinesAt(dim, y), 1) << v;
        EXPECT_TRUE(drawn.findText(UI::DisplayMath::shortestText(v) + "dB")) << v;
    }
    EXPECT_EQ(horizontalLinesAt(dim, 0.0f), 1) << "the top edge, but no line of its own for +12";
    for (const auto& glyph : drawn.glyphs)
        EXPECT_GT(glyph.position.y, 0.0f) << "no label above the area, where +12 would go";
    EXPECT_TRUE(drawn.findText("-90dB"));
    // findText leaves the blank out of the glyphs it compares but keeps its width in the offsets,
    // so the two spellings are told apart.
    EXPECT_FALSE(drawn.findText("-90 dB")) << "no blank before the unit";

    const float logMin = 1.0f, span = std::log10(22000.0f) - 1.0f;
    const std::pair<const char*, float> labels[] = {{"100Hz", 2.0f}, {"1kHz", 3.0f}, {"10kHz", 4.0f}};
    for (const auto& [text, decade] : labels)
    {
        const auto at = drawn.findText(text);
        ASSERT_TRUE(at) << text;
        // The label starts a small gap right of its line, both cut to whole pixels. For 100 Hz
        // that is trunc(179.5) + trunc(7.2) = 186.
        EXPECT_NEAR(at->x, std::trunc(600.0f * (decade - logMin) / span) + std::trunc(0.012f * 600.0f), 1.0f)
            << text;
    }
}

TEST(FrequencyGrid, ScalesThatPlaceNothingLeaveOnlyTheFrequencyLines)
{
    for (bool valueLines : {true, false})
    {
        GridCanvas canvas;
        canvas.grid.showValueLines = valueLines;
        canvas.grid.showFrequencyLabels = false;
        // With top equal to bottom the scale spans nothing, and placing a level on it would divide
        // by zero. The 29 frequency lines don't depend on it and remain.
        canvas.grid.topValue = canvas.grid.bottomValue = -12.0f;
        const auto& flat = canvas.draw();
        EXPECT_EQ(flat.fills.size(), 29u) << valueLines;
        EXPECT_TRUE(flat.glyphs.empty());
    }

    // A step that never moves on: no value lines, only the edges; the draw ends.
    for (float step : {0.0f, -6.0f, std::nanf(""), 1e-30f})
    {
        GridCanvas canvas;
        canvas.grid.valueStep = step;
        canvas.grid.showFrequencyLabels = false;
        const auto& drawn = canvas.draw();
        std::vector<RecordingContext::Fill> levels; // the decades share the alpha but stand upright
        for (const auto& f : drawn.fillsWithAlpha(0x66))
            if (f.bounds().getWidth() > 1.0f) levels.push_back(f);
        ASSERT_EQ(levels.size(), 1u) << step;
        // Two edges plus at most the one level reached before stepping stops make three sub-paths.
        EXPECT_LE(segmentsOf(levels[0].path).size(), 3u) << step << ": the edges, at most one level";
    }
}

TEST(FrequencyGrid, ClipsToTheInsetFrameOnlyWhenAsked)
{
    for (bool clip : {false, true})
    {
        GridCanvas canvas;
        canvas.grid.clipToFrame = clip;
        juce::Image image(juce::Image::ARGB, 600, 300, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        canvas.grid.processClipping(g, {0.0f, 0.0f, 600.0f, 300.0f});
        g.fillAll(juce::Colours::white);
        // The image starts transparent, so a corner pixel that fillAll can't reach keeps alpha 0.
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), clip ? 0 : 255) << "corner";
        EXPECT_EQ(image.getPixelAt(300, 150).getAlpha(), 255);
    }
}
