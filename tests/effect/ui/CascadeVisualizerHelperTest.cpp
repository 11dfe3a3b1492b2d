/*
 * Feeds hand-written spectra to the dot model, computes single frames and reads the results from
 * its public grids and points. A frame takes the bins of the dry and wet spectra into logarithmic
 * columns, scales their levels to a window under the dry peak and writes them to one row of a
 * ring. It then lays out the dots from the whole ring, newest row on top. Radii are carried from
 * frame to frame, so tests that expect an exact radius start with a fresh model or call
 * resetSmoothing first.
 */
#include "effect/ui/CascadeVisualizerHelper.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The level of an empty bin. It is finite, so such a bin still reaches its column and is stored as
// 0, while a column without any bin holds minus infinity.
constexpr float kLowest = std::numeric_limits<float>::lowest();
constexpr unsigned long kColumns = CascadeVisualizerHelper::kColumns;
constexpr unsigned long kRows = CascadeVisualizerHelper::kRows;

// An analysis a test writes: bins at chosen frequencies and levels.
struct FakeSpectrum
{
    // The output points into this object's own vectors and count. It is set after the loop because
    // a growing vector moves its storage. For the same reason a spectrum must stay alive, and must
    // not be copied, while a model uses it.
    explicit FakeSpectrum(std::vector<std::pair<float, float>> bins = {})
    {
        for (const auto& [f, level] : bins)
        {
            frequencies.push_back(f);
            magnitudes.push_back(level);
        }
        count = frequencies.size();
        output = {frequencies.data(), magnitudes.data(), &count};
    }

    std::vector<float> frequencies;
    std::vector<float> magnitudes;
    unsigned long count = 0;
    Korvel::DSP::Spectrogram::Output output;
};

// The other fields keep their defaults; tests that need touch, hover, ripple or phase set them
// afterwards.
CascadeVisualizerHelper::FrameInput frameOf(float width, float height)
{
    CascadeVisualizerHelper::FrameInput input;
    input.width = width;
    input.height = height;
    return input;
}

// The ring row the last frame wrote.
unsigned long lastRow(const CascadeVisualizerHelper& model)
{
    // currentRow is the row the next frame will write. Adding kRows first keeps the unsigned
    // subtraction from passing below zero: a currentRow of 0 gives row 15.
    return (model.currentRow + kRows - 1) % kRows;
}
} // namespace

TEST(CascadeVisualizerHelper, MapsFrequenciesOntoEightyLogarithmicColumnsFrom55HzTo15kHz)
{
    // The column is (log10 f - log10 55) / (log10 15000 - log10 55) * 80, taken to the nearest
    // whole number. 1000 Hz gives 41.4, so 41. 54 Hz gives -0.26 and still lands in column 0,
    // while 53 Hz gives -0.53 and is dropped. 15000 Hz gives 80, one past the last column. Zero,
    // negative and NaN input has no usable logarithm and must come out as -1, never as an index.
    const struct
    {
        float frequency;
        int column;
    } cases[] = {
        {1000.0f, 41},  {55.0f, 0},
        {54.0f, 0},     {53.0f, -1},
        {14000.0f, 79}, {15000.0f, -1},
        {0.0f, -1},     {20000.0f, -1},
        {-5.0f, -1},    {std::numeric_limits<float>::quiet_NaN(), -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        EXPECT_EQ(CascadeVisualizerHelper::columnFor(c.frequency), c.column);

        // Through a frame: the bin lights its column and nothing else; a dropped bin lights nothing.
        CascadeVisualizerHelper model;
        // The single bin is also the peak of the spectrum, so its column must read exactly 1.
        FakeSpectrum dry({{c.frequency, -12.0f}});
        model.setSpectra(&dry.output, nullptr);
        ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));
        const float* row = model.dryGrid.channels[lastRow(model)];
        for (unsigned long column = 0; column < kColumns; ++column)
        {
            if (static_cast<int>(column) == c.column)
                EXPECT_EQ(row[column], 1.0f);
            else
                EXPECT_EQ(row[column], -std::numeric_limits<float>::infinity()) << "column " << column;
        }
        const auto& top = model.points[kRows - 1];
        for (unsigned long column = 0; column < kColumns; ++column)
            EXPECT_EQ(top[column].brightness > 0.0f, static_cast<int>(column) == c.column)
                << "column " << column;
    }
}

TEST(CascadeVisualizerHelper, LevelsAreReadInTwentyDecibelsUnderTheDrySpectrumsLoudestBin)
{
    // The wet bins sit in columns of their own: 200, 1000 and 5000 Hz.
    const struct
    {
        const char* name;
        float dryPeak;
        float wetLevel;
        float value;
        float peakDb;
        float floorDb;
    } cases[] = {
        {"half way down", -12.0f, -22.0f, 0.5f, -12.0f, -32.0f},
        {"under the window", -12.0f, -40.0f, 0.0f, -12.0f, -32.0f},
        {"over the peak", -12.0f, -5.0f, 1.0f, -12.0f, -32.0f},
        {"a quiet dry signal counts as -30 dB", -45.0f, -40.0f, 0.5f, -30.0f, -50.0f},
        {"an empty bin", -12.0f, kLowest, 0.0f, -12.0f, -32.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CascadeVisualizerHelper model;
        // The 0 Hz bin has no column, and at -100 dB it does not set the peak.
        FakeSpectrum dry({{0.0f, -100.0f}, {100.0f, c.dryPeak}});
        // The wet level does not move the window: at -5 dB it is clamped to 1 and the peak stays
        // at the dry -12.
        FakeSpectrum wet({{1000.0f, c.wetLevel}});
        model.setSpectra(&dry.output, &wet.output);
        ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));
        EXPECT_EQ(model.peakDb, c.peakDb);
        EXPECT_EQ(model.floorDb, c.floorDb);
        EXPECT_FLOAT_EQ(model.wetGrid.channels[lastRow(model)][41], c.value);
        EXPECT_EQ(model.points[kRows - 1][41].brightness > 0.0f, c.value > 0.0f);
    }
}

TEST(CascadeVisualizerHelper, AColumnKeepsItsLoudestBinAndAMissingSpectrumLeavesItsRowUnlit)
{
    CascadeVisualizerHelper model;
    // Three bins in column 41, the middle one the loudest.
    FakeSpectrum dry({{990.0f, -30.0f}, {1000.0f, -10.0f}, {1005.0f, -25.0f}});
    model.setSpectra(&dry.output, nullptr);
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));
    // With the loudest bin in the middle, neither keeping the first bin (0) nor keeping the last
    // (0.25) would give this 1.
    EXPECT_EQ(model.dryGrid.channels[lastRow(model)][41], 1.0f);
    for (unsigned long column = 0; column < kColumns; ++column)
        EXPECT_EQ(model.wetGrid.channels[lastRow(model)][column], -std::numeric_limits<float>::infinity());

    // No analysis at all: the window of an empty spectrum, every dot unlit.
    model.setSpectra(nullptr, nullptr);
    // The same model is used again, so this also shows that the earlier peak of -10 and the lit
    // column do not carry over into a frame without spectra.
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));
    EXPECT_EQ(model.peakDb, -30.0f);
    EXPECT_EQ(model.floorDb, -50.0f);
    for (const auto& dot : model.points[kRows - 1])
        EXPECT_FALSE(dot.brightness > 0.0f);
}

TEST(CascadeVisualizerHelper, ACountBeyondTheLargestAnalysisIsReadOnlyUpToIt)
{
    const unsigned long size = Korvel::DSP::Spectrogram::kMaxSize;
    // The arrays really are ten longer than the limit, so reading too far would stay within them
    // and show up as a result: a peak of 0 dB and a lit column 41.
    std::vector<float> frequencies(size + 10, 0.0f), magnitudes(size + 10, kLowest);
    // Past the largest size, a loud bin that must not be read.
    frequencies[size + 5] = 1000.0f;
    magnitudes[size + 5] = 0.0f;
    unsigned long count = size + 10;
    const Korvel::DSP::Spectrogram::Output output{frequencies.data(), magnitudes.data(), &count};

    CascadeVisualizerHelper model;
    model.setSpectra(&output, &output);
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));
    EXPECT_EQ(model.peakDb, -30.0f);
    EXPECT_FALSE(model.points[kRows - 1][41].brightness > 0.0f);
}

TEST(CascadeVisualizerHelper, RowsFadeAtBothEndsAndTheNewestFrameIsOnTop)
{
    CascadeVisualizerHelper model;
    // Before any frame nothing would be seen.
    for (const auto& row : model.points)
        for (const auto& dot : row)
        {
            EXPECT_EQ(dot.radius, 0.0f);
            EXPECT_EQ(dot.alpha, 0.0f);
        }

    FakeSpectrum dry({{1000.0f, -12.0f}});
    model.setSpectra(&dry.output, nullptr);
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));

    const float alphas[kRows] = {0.4f, 0.8f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.8f, 0.4f};
    for (unsigned long r = 0; r < kRows; ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_FLOAT_EQ(model.points[r][0].alpha, alphas[r]);
        // Row 0 is at the bottom: its centre is 15.5 * 20 = 310 px down, that of row 15 is 10 px
        // down.
        EXPECT_FLOAT_EQ(model.points[r][0].y, (16.0f - static_cast<float>(r) - 0.5f) * 20.0f);
        // Only the top row holds data yet.
        EXPECT_EQ(model.points[r][41].brightness > 0.0f, r == kRows - 1);
    }
    // Brightness is the stored level times the row's alpha, here 1 * 0.4.
    EXPECT_FLOAT_EQ(model.points[kRows - 1][41].brightness, 0.4f);

    // Each later frame pushes the older rows down by one.
    FakeSpectrum silent;
    model.setSpectra(&silent.output, nullptr);
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));
    EXPECT_FALSE(model.points[kRows - 1][41].brightness > 0.0f);
    // The older row keeps the level from its own frame, although the window has since changed to
    // that of an empty spectrum. Its brightness rises to 0.8 only because the row below the top
    // has a higher alpha.
    EXPECT_FLOAT_EQ(model.points[kRows - 2][41].brightness, 0.8f);
}

TEST(CascadeVisualizerHelper, ALitDotIsHighlightedWhereTheDryLevelIsAtLeastTheWetOne)
{
    CascadeVisualizerHelper model;
    // 100 Hz: dry only; 1000 Hz: equal; 5000 Hz: wet louder; 10000 Hz: neither in the window.
    FakeSpectrum dry({{100.0f, -12.0f}, {1000.0f, -20.0f}, {5000.0f, -30.0f}, {10000.0f, -60.0f}});
    FakeSpectrum wet({{1000.0f, -20.0f}, {5000.0f, -15.0f}, {10000.0f, -60.0f}});
    model.setSpectra(&dry.output, &wet.output);
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));

    const auto& top = model.points[kRows - 1];
    // The window is -12 to -32. At 5000 Hz dry reads 0.1 and wet 0.85, so there is no highlight.
    // At 10000 Hz both read 0: they are equal, but an unlit dot is not highlighted.
    const struct
    {
        float frequency;
        bool lit;
        bool highlighted;
    } cases[] = {
        {100.0f, true, true}, {1000.0f, true, true}, {5000.0f, true, false}, {10000.0f, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        const auto& dot = top[static_cast<unsigned long>(CascadeVisualizerHelper::columnFor(c.frequency))];
        EXPECT_EQ(dot.brightness > 0.0f, c.lit);
        EXPECT_EQ(dot.highlighted, c.highlighted);
    }
}

TEST(CascadeVisualizerHelper, DotsShrinkUnderThePointerAndRippleAroundATouch)
{
    // 800 x 320: row height 20, base radius 7, reach 0.6 h = 192 px.
    const float base = 7.0f;
    CascadeVisualizerHelper model;
    auto input = frameOf(800.0f, 320.0f);
    input.hovered = true;
    // With columns 10 px wide, column 40 is centred at 40.5 * 10 = 405, and row 8 at (16 - 8.5) *
    // 20 = 150.
    const auto& target = model.points[8][40]; // centre (405, 150)
    model.hoverX = 405.0f;
    model.hoverY = 150.0f;
    ASSERT_TRUE(model.computeFrame(input));
    EXPECT_FLOAT_EQ(target.radius, 0.0f);
    // 192 px away and more: untouched by the pointer.
    EXPECT_EQ(model.points[8][20].radius, base); // x = 205, 200 px away
    EXPECT_EQ(model.points[8][60].radius, base); // x = 605
    EXPECT_LT(model.points[8][39].radius, base);

    // A touch at the press: no ripple yet.
    model.resetSmoothing();
    // Without the reset, the radius of 0 left by the pointer would move just 5 % of the way back,
    // to 0.35.
    input.hovered = false;
    input.touched = true;
    input.rippleAmount = 0.0f;
    model.touchX = 405.0f;
    model.touchY = 150.0f;
    ASSERT_TRUE(model.computeFrame(input));
    for (const auto& row : model.points)
        for (const auto& dot : row)
            ASSERT_FLOAT_EQ(dot.radius, base);

    // Full ripple: the radius follows the wave, one dot 10 px right of the touch.
    model.resetSmoothing();
    input.rippleAmount = 1.0f;
    input.phase = 0.25;
    ASSERT_TRUE(model.computeFrame(input));
    // The wave has 15 cycles across the width and swings by up to twice the base radius. At 10 px
    // its phase is 15 * 10 / 800 - 0.25 = -0.0625 cycles, with a sine of about -0.383. The falloff
    // is nearly 1 this close, so the radius comes to about 1.65.
    const float reach2 = 192.0f * 192.0f;
    const float d = 10.0f;
    const float fall = std::pow((reach2 - 0.05f * d * d) / reach2, 8.0f);
    const float expected = base + std::sin(6.2831853f * (15.0f * d / 800.0f - 0.25f)) * 2.0f * base * fall;
    EXPECT_NEAR(model.points[8][41].radius, expected, 1e-4f);

    // The ripple ends sqrt(reach² / 0.05), about 859 px, from the touch: seen on a wide display.
    CascadeVisualizerHelper wide;
    auto wideInput = frameOf(2000.0f, 320.0f);
    wideInput.touched = true;
    wideInput.rippleAmount = 1.0f;
    wideInput.phase = 0.25;
    // The centre of column 0, as columns are now 25 px wide. The base radius stays 7 because it
    // depends on the height alone.
    wide.touchX = 12.5f;
    wide.touchY = 150.0f;
    ASSERT_TRUE(wide.computeFrame(wideInput));
    // At 750 px the falloff leaves a change of about 0.0001 px, so this has to be an exact
    // comparison; a tolerance would hide it.
    EXPECT_NE(wide.points[8][30].radius, base); // 750 px away
    EXPECT_EQ(wide.points[8][35].radius, base); // 875 px away
}

TEST(CascadeVisualizerHelper, TheFirstFrameAfterAResizeTakesItsRadiiAtOnceLaterFramesMoveFivePercent)
{
    CascadeVisualizerHelper model;
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));
    EXPECT_FLOAT_EQ(model.points[5][5].radius, 7.0f);

    // Twice the height: the target is 14, reached by 5 % a frame.
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 640.0f)));
    EXPECT_FLOAT_EQ(model.points[5][5].radius, 7.0f + 0.05f * 7.0f);
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 640.0f)));
    EXPECT_FLOAT_EQ(model.points[5][5].radius, 7.35f + 0.05f * (14.0f - 7.35f));

    // The model does not skip smoothing because the size changed; whoever resizes it has to call
    // this.
    model.resetSmoothing();
    ASSERT_TRUE(model.computeFrame(frameOf(800.0f, 640.0f)));
    EXPECT_FLOAT_EQ(model.points[5][5].radius, 14.0f);
}

TEST(CascadeVisualizerHelper, AnAreaWithoutPixelsComputesNoFrame)
{
    for (const auto& [w, h] : {std::pair{0.0f, 320.0f}, {800.0f, 0.0f}, {-1.0f, 10.0f}})
    {
        CascadeVisualizerHelper model;
        EXPECT_FALSE(model.computeFrame(frameOf(w, h)));
        // A refused frame must leave the ring where it was, or an unwritten row would be shown as
        // data.
        EXPECT_EQ(model.currentRow, 0u);
    }
}

TEST(CascadeVisualizerHelper, LitDotsWanderWithinATenthAndTheSeedFixesTheWalk)
{
    // Every column lit in every row.
    std::vector<std::pair<float, float>> bins;
    // Puts one bin at the exact position of each column, the inverse of the column formula, so
    // that small float errors cannot round it into a neighbour. Equal levels make every dot fully
    // lit.
    for (unsigned long c = 0; c < kColumns; ++c)
        bins.push_back(
            {55.0f * std::pow(10.0f, static_cast<float>(c) * (4.1760912f - 1.7403626f) / 80.0f), -12.0f});
    FakeSpectrum dry(bins);

    const auto walk = [&](std::uint64_t seed)
    {
        CascadeVisualizerHelper model;
        model.setJitterSeed(seed);
        model.setSpectra(&dry.output, nullptr);
        std::vector<float> offsets;
        float largest = 0.0f;
        // 200 frames go around the 16 rows more than twelve times, so the walk is also checked
        // across the wrap of the ring.
        for (int frame = 0; frame < 200; ++frame)
        {
            EXPECT_TRUE(model.computeFrame(frameOf(800.0f, 320.0f)));
            for (unsigned long c = 0; c < kColumns; ++c)
            {
                const float jitter = model.jitterGrid.channels[lastRow(model)][c];
                largest = std::max(largest, std::abs(jitter));
                const auto& dot = model.points[kRows - 1][c];
                EXPECT_TRUE(dot.brightness > 0.0f);
                // The jitter is a share of 0.7 times the row height, so the limit of 0.1 moves a
                // dot by at most 1.4 px from its column's centre.
                EXPECT_FLOAT_EQ(dot.x, (static_cast<float>(c) + 0.5f) * 10.0f + jitter * 0.7f * 20.0f);
                offsets.push_back(jitter);
            }
        }
        EXPECT_LE(largest, 0.1f);
        EXPECT_GT(largest, 0.05f); // it does move
        return offsets;
    };
    // The offsets are compared exactly: one seed has to repeat the whole walk bit for bit.
    EXPECT_EQ(walk(7), walk(7));
    EXPECT_NE(walk(7), walk(8));
}

TEST(CascadeVisualizerHelper, AFrameAllocatesNothing)
{
    FakeSpectrum dry({{100.0f, -12.0f}, {1000.0f, -20.0f}});
    FakeSpectrum wet({{1000.0f, -10.0f}});
    CascadeVisualizerHelper model;
    model.setSpectra(&dry.output, &wet.output);
    auto input = frameOf(800.0f, 320.0f);
    // Pointer, touch and a partial ripple are all switched on so that their code runs under the
    // guard as well. The 20 guarded frames also take the ring past its wrap.
    input.touched = input.hovered = true;
    input.rippleAmount = 0.5f;
    ASSERT_TRUE(model.computeFrame(input));

    Korvel::Test::AllocationGuard guard;
    for (int frame = 0; frame < 20; ++frame)
        model.computeFrame(input);
    EXPECT_EQ(guard.count(), 0u);
}
