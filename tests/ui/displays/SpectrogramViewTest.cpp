#include "ui/displays/SpectrogramView.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Korvel;
namespace kit = Korvel::Test;

namespace
{
constexpr float kLowest = std::numeric_limits<float>::lowest();
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// Repaints on every paint, as on screen.
struct ShownView : UI::SpectrogramView
{
    bool isDisplayed() const override { return true; }
};

// The frequency that lands on column x of a view `width` wide over 10 Hz .. 22 kHz.
float frequencyAt(float x, float width)
{
    return std::pow(10.0f, 1.0f + x / width * (std::log10(22000.0f) - 1.0f));
}

class SpectrogramViewTest : public ::testing::Test
{
public:
    SpectrogramViewTest()
    {
        view.setSkin(&skin);
        view.setSize(100, 50);
        view.setControlColour(juce::Colour(0xFFFF0000));
        std::fill(frequencies.begin(), frequencies.end(), 0.0f);
        std::fill(magnitudes.begin(), magnitudes.end(), kLowest);
    }

    void connect(unsigned long n)
    {
        count = n;
        view.setSpectrum({frequencies.data(), magnitudes.data(), &count});
    }

    juce::Image paint()
    {
        juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true,
                          juce::SoftwareImageType());
        juce::Graphics g(image);
        view.paintEntireComponent(g, false);
        return image;
    }

    static bool isEmpty(const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0) return false;
        return true;
    }

    float level(float decibels) const { return (decibels + 90.0f) / 102.0f; }

    kit::RecordingSkin skin;
    ShownView view;
    std::vector<float> frequencies = std::vector<float>(UI::SpectrogramView::kMaxBins);
    std::vector<float> magnitudes = std::vector<float>(UI::SpectrogramView::kMaxBins);
    unsigned long count = 0;
};
} // namespace

TEST_F(SpectrogramViewTest, AStoppedSpectrumFallsByAFactorEPer120MillisecondsUntilTheFloor)
{
    connect(2);
    frequencies[1] = 1000.0f;
    magnitudes[0] = magnitudes[1] = 0.0f;
    view.refresh(0.0);
    ASSERT_NE(view.getDisplayValues(), nullptr);
    EXPECT_NEAR(view.getDisplayValues()[1], 0.0f, 1e-3f);

    magnitudes[0] = magnitudes[1] = kLowest;
    const float step = 20.0f * std::log10(std::exp(-1.0f)); // -8.69 dB
    for (int k = 1; k <= 14; ++k)
    {
        paint();
        view.refresh(0.12);
        EXPECT_NEAR(view.getDisplayValues()[1], step * static_cast<float>(k), 0.01f) << k;
        EXPECT_TRUE(view.isMarkedForRedraw()) << k;
    }
    // Below -120 dB now: one last repaint happened, then the view stays quiet.
    paint();
    view.refresh(0.12);
    EXPECT_FALSE(view.isMarkedForRedraw());

    // A louder value takes over at once.
    magnitudes[1] = -6.0f;
    view.refresh(0.12);
    EXPECT_NEAR(view.getDisplayValues()[1], -6.0f, 1e-3f);
    EXPECT_TRUE(view.isMarkedForRedraw());
}

TEST_F(SpectrogramViewTest, AnUnchangedHeldSpectrumDoesNotRepaint)
{
    connect(2);
    frequencies[1] = 1000.0f;
    magnitudes[0] = magnitudes[1] = -20.0f;
    view.refresh(0.02);
    paint();
    view.refresh(0.02);
    EXPECT_FALSE(view.isMarkedForRedraw());
}

TEST_F(SpectrogramViewTest, WithoutASourceNothingIsSmoothedOrDrawn)
{
    view.refresh(0.02);
    EXPECT_EQ(view.getDisplayValues(), nullptr);
    EXPECT_TRUE(isEmpty(paint()));

    // Frequencies and a count but no magnitudes.
    count = 2;
    view.setSpectrum({frequencies.data(), nullptr, &count});
    view.refresh(0.02);
    EXPECT_EQ(view.getDisplayValues(), nullptr);
    EXPECT_EQ(view.getShownCount(), 0ul);
}

TEST_F(SpectrogramViewTest, BinsMapOntoColumnsByFrequency)
{
    struct Bin
    {
        float frequency, decibels;
    };
    const Bin bins[] = {
        {0.0f, -60.0f},                       // bin 0: column 0 whatever its frequency
        {frequencyAt(30.0f, 100.0f), -30.0f}, // column 30 ...
        {frequencyAt(30.2f, 100.0f), -10.0f}, // ... takes its loudest bin
        {frequencyAt(30.1f, 100.0f), -50.0f},
        {frequencyAt(60.0f, 100.0f), 40.0f},         // above the ceiling: drawn at +24 dB
        {frequencyAt(70.0f, 100.0f), std::nanf("")}, // NaN: drawn at +24 dB too
        {5.0f, 0.0f},                                // left of the area
        {30000.0f, 0.0f},                            // right of it
        {frequencyAt(99.6f, 100.0f), 0.0f},          // rounds to column 100, outside
        {0.0f, 0.0f},                                // no frequency yet
        {std::numeric_limits<float>::infinity(), 0.0f},
        {std::nanf(""), 0.0f},
        {-100.0f, 0.0f},
    };
    const unsigned long n = std::size(bins);
    for (unsigned long i = 0; i < n; ++i)
    {
        frequencies[i] = bins[i].frequency;
        magnitudes[i] = bins[i].decibels;
    }
    connect(n);
    view.refresh(0.02);
    paint();

    const auto& columns = view.getColumnValues();
    ASSERT_GE(columns.size(), 100u);
    for (int x = 0; x < 100; ++x)
    {
        float expected = kMinusInfinity;
        if (x == 0)
            expected = level(-60.0f);
        else if (x == 30)
            expected = level(-10.0f);
        else if (x == 60 || x == 70)
            expected = level(24.0f);
        if (expected == kMinusInfinity)
            EXPECT_EQ(columns[static_cast<std::size_t>(x)], kMinusInfinity) << x;
        else
            EXPECT_NEAR(columns[static_cast<std::size_t>(x)], expected, 1e-4f) << x;
    }
}

TEST(SpectrogramViewLine, PointsSkipEqualNeighboursAndTheCurvePassesThroughEveryPoint)
{
    const float columns[] = {0.0f, 0.5f, 0.5f, 0.7f, kMinusInfinity, 0.7f, 0.2f, 0.9f, 0.1f};
    const auto points = UI::SpectrogramView::linePoints(columns, 9, 10.0f);
    const std::vector<juce::Point<float>> expected{
        {1.0f, 5.0f}, {3.0f, 3.0f}, {6.0f, 8.0f}, {7.0f, 1.0f}, {8.0f, 9.0f}};
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-5f) << i;
    }

    std::vector<juce::Point<float>> vertices;
    const auto curve = UI::SpectrogramView::curveThrough(points);
    for (juce::Path::Iterator it(curve); it.next();)
        vertices.emplace_back(it.x1, it.y1);
    EXPECT_EQ(vertices.front(), points.front());
    for (const auto& p : points)
    {
        const bool found = std::any_of(vertices.begin(), vertices.end(),
                                       [&](juce::Point<float> v) { return v.getDistanceFrom(p) < 1e-4f; });
        EXPECT_TRUE(found) << p.toString();
    }
    // About one sample per pixel between points.
    EXPECT_GE(vertices.size(), 8u);

    const auto one = UI::SpectrogramView::curveThrough({{4.0f, 2.0f}});
    EXPECT_EQ(one.getCurrentPosition(), juce::Point<float>(4.0f, 2.0f));
    EXPECT_TRUE(UI::SpectrogramView::curveThrough({}).isEmpty());
}

TEST_F(SpectrogramViewTest, BarsOnlyRiseFromColumnsAboveTheBottom)
{
    const float at[] = {20.0f, 40.0f, 60.0f};
    const float decibels[] = {-30.0f, -100.0f, -90.0f}; // above, below and at the bottom
    for (int i = 0; i < 3; ++i)
    {
        frequencies[static_cast<std::size_t>(i + 1)] = frequencyAt(at[i], 100.0f);
        magnitudes[static_cast<std::size_t>(i + 1)] = decibels[i];
    }
    connect(4);
    view.drawMode = 0;
    view.refresh(0.02);
    const auto image = paint();

    const auto alphaAt = [&](int x, int y) { return image.getPixelAt(x, y).getAlpha(); };
    EXPECT_GT(std::max(alphaAt(19, 48), alphaAt(20, 48)), 0);
    EXPECT_GT(std::max(alphaAt(19, 21), alphaAt(20, 21)), 0) << "level of -30 dB: y = 29.4 from the bottom";
    EXPECT_EQ(alphaAt(20, 15), 0);
    for (int x = 30; x < 100; ++x)
        EXPECT_EQ(alphaAt(x, 48), 0) << x;
}

TEST_F(SpectrogramViewTest, TheLineIsDrawnWithAFaintFillUnderIt)
{
    // Bin 0 too: a curve that starts inside the area.
    for (int i = 0; i < 100; ++i)
    {
        frequencies[static_cast<std::size_t>(i)] = i == 0 ? 0.0f : frequencyAt(static_cast<float>(i), 100.0f);
        // About level 0.5 (y 25), never equal neighbours: an equal column adds no point.
        magnitudes[static_cast<std::size_t>(i)] = -39.0f + 0.01f * static_cast<float>(i % 2);
    }
    connect(100);
    view.refresh(0.02);
    const auto image = paint();
    EXPECT_GT(image.getPixelAt(50, 25).getAlpha(), 0xCC) << "the line";
    EXPECT_EQ(image.getPixelAt(50, 40).getAlpha(), 0x33) << "the fill";
    EXPECT_EQ(image.getPixelAt(50, 40).getRed(), 0xFF) << "in the control's colour";
    EXPECT_EQ(image.getPixelAt(50, 10).getAlpha(), 0) << "above the line";
}

TEST_F(SpectrogramViewTest, UnusableInputDrawsNothingAndReadsNoFurtherThanTheSmoother)
{
    // More bins than the smoother holds: the arrays here hold only that many (a sanitizer build catches a
    // read past them).
    for (std::size_t i = 1; i < frequencies.size(); ++i)
    {
        frequencies[i] = 10.0f * static_cast<float>(i);
        magnitudes[i] = -20.0f;
    }
    connect(8192);
    view.refresh(0.02);
    EXPECT_EQ(view.getShownCount(), UI::SpectrogramView::kMaxBins);
    EXPECT_FALSE(isEmpty(paint()));

    view.topValue = view.bottomValue = -20.0f;
    view.clearCache(true);
    EXPECT_TRUE(isEmpty(paint()));

    view.topValue = 12.0f;
    view.drawMode = 2;
    view.clearCache(true);
    EXPECT_TRUE(isEmpty(paint()));
}
