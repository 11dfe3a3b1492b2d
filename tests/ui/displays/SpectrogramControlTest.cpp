#include "ui/displays/SpectrogramControl.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/SizeReferenceComponent.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Korvel;

TEST(SpectrogramControl, PutsTheViewOverALightGreyGridAndGivesItsColourToTheView)
{
    UI::SpectrogramControl control;
    auto& grid = control.getGrid();
    auto& view = control.getView();
    EXPECT_EQ(grid.getParentComponent(), &control);
    EXPECT_EQ(view.getParentComponent(), &grid);
    EXPECT_TRUE(grid.isVisible());
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(grid.getControlColour(), UI::toJuceColour(UI::Colors::lightGrey));
    EXPECT_TRUE(grid.showFrequencyLabels);
    EXPECT_TRUE(grid.showValueLines);
    EXPECT_FALSE(grid.clipToFrame);
    EXPECT_FALSE(view.clipToFrame);
    EXPECT_FALSE(view.isOpaque());
    EXPECT_TRUE(control.isOpaque());

    control.setSize(300, 120);
    EXPECT_EQ(grid.getBounds(), juce::Rectangle<int>(0, 0, 300, 120));
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(0, 0, 300, 120));

    control.setControlColour(juce::Colour(0xFF54BD61));
    EXPECT_EQ(view.getControlColour(), juce::Colour(0xFF54BD61));
    EXPECT_EQ(grid.getControlColour(), UI::toJuceColour(UI::Colors::lightGrey));

    // The display refresh reaches the view.
    std::vector<float> frequencies{0.0f, 1000.0f};
    std::vector<float> magnitudes{-20.0f, -20.0f};
    unsigned long count = 2;
    view.setSpectrum({frequencies.data(), magnitudes.data(), &count});
    control.refresh(0.02);
    ASSERT_NE(view.getDisplayValues(), nullptr);
    EXPECT_NEAR(view.getDisplayValues()[1], -20.0f, 1e-3f);
}

namespace
{
// One unit per pixel: the editor at its reference height.
struct ReferenceSizes : UI::SizeReferenceComponent
{
    ReferenceSizes() { setSize(100, 360); }
};

struct ShownControl : UI::SpectrogramControl
{
    bool isDisplayed() const override { return true; }
};

int brightness(juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}
} // namespace

TEST(SpectrogramControl, DrawsTheSpectrumOverTheGridLines)
{
    ReferenceSizes sizes;
    Korvel::Test::RecordingSkin skin(&sizes);
    ShownControl control;
    control.setSkin(&skin);
    control.setSize(300, 120);
    control.setControlColour(juce::Colour(0xFF00FF00));

    // A spectrum near level 0.5 (y 60) over the whole width.
    std::vector<float> frequencies(300), magnitudes(300);
    for (std::size_t i = 1; i < 300; ++i)
    {
        frequencies[i] =
            std::pow(10.0f, 1.0f + static_cast<float>(i) / 300.0f * (std::log10(22000.0f) - 1.0f));
        magnitudes[i] = -39.0f + 0.01f * static_cast<float>(i % 2);
    }
    unsigned long count = 300;
    control.getView().setSpectrum({frequencies.data(), magnitudes.data(), &count});
    control.refresh(0.02);

    juce::Image image(juce::Image::ARGB, 300, 120, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        control.paintEntireComponent(g, false);
    }
    // The 1 kHz line (x 179.5) is brighter than the empty space between 10 and 20 kHz, under the fill.
    const int line = std::max(brightness(image.getPixelAt(179, 100)), brightness(image.getPixelAt(180, 100)));
    EXPECT_GT(line, brightness(image.getPixelAt(285, 100)));
    // The line in the palette's white, the fill under it in the control's colour.
    const auto curve = image.getPixelAt(150, 60);
    EXPECT_GT(brightness(curve), 3 * 0xC0);
    const auto fill = image.getPixelAt(150, 90);
    EXPECT_GT(fill.getGreen(), fill.getRed() + 0x20);
}
