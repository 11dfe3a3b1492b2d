/*
 * Checks the value visualiser in two ways: by the pixels the default skin draws for a few values,
 * and by what a recording skin is asked to draw over many blocks. Values go in through
 * visualizableValueChanged with their range and origin, a paint shows them, and visualizationEnded
 * takes them away again. A paint without values serves as the reference for the empty control.
 */
#include "ui/controls/ValueVisualizerControl.h"
#include "ControlPainting.h"
#include "EditingTestKit.h"
#include "ui/layout/Colors.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/JuceColour.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Korvel;
using namespace Korvel::UI::Testing;
namespace kit = Korvel::Test;

namespace
{
// A 60 x 60 visualiser in the default skin at height 360: its plate spans 2..58, the origin 0.5 sits at y 30.
struct DrawnVisualizer
{
    DrawnVisualizer()
    {
        sizes.setSize(10, 360);
        visualizer.setSkin(&skin);
        visualizer.setControlColour(bar);
        visualizer.setSize(60, 60);
    }

    juce::Image paint() { return paintAtScale(visualizer, 1.0f); }

    static bool isBar(juce::Colour c) { return c == bar; }

    static inline const juce::Colour bar = UI::toJuceColour(UI::Colors::blue);
    // The order matters: the skin is built on the sizes and the visualiser points to the skin, so
    // it is declared last and destroyed first.
    UI::SizeReferenceComponent sizes;
    UI::DefaultSkin skin{sizes};
    Shown<UI::ValueVisualizerControl> visualizer;
};
} // namespace

TEST(ValueVisualizer, DrawsEachValueAsABarFromTheOrigin)
{
    struct Case
    {
        float value;
        bool above; // a bar between the origin and the top
        bool below; // a bar between the origin and the bottom
    };
    // 0.5 is the origin itself, so its bar has no height and neither side may show one.
    for (const auto& c : {Case{0.75f, true, false}, Case{0.25f, false, true}, Case{0.5f, false, false}})
    {
        SCOPED_TRACE(c.value);
        DrawnVisualizer v;
        float values[1] = {c.value};
        v.visualizer.visualizableValueChanged(0ul, values, 1, 0.0f, 1.0f, 0.5f);
        const auto image = v.paint();

        // 0.75 reaches up to y 16, 0.25 down to y 44.
        EXPECT_EQ(DrawnVisualizer::isBar(image.getPixelAt(30, 23)), c.above);
        EXPECT_EQ(DrawnVisualizer::isBar(image.getPixelAt(30, 37)), c.below);
        // Beyond the bar's ends at 16 and 44, so a bar running to the edge of the plate would fail
        // here.
        EXPECT_FALSE(DrawnVisualizer::isBar(image.getPixelAt(30, 10)));
        EXPECT_FALSE(DrawnVisualizer::isBar(image.getPixelAt(30, 50)));
    }
}

TEST(ValueVisualizer, ShowsOnlyItsBackgroundWithoutValues)
{
    DrawnVisualizer v;
    const auto background = v.paint();

    float values[2] = {0.9f, 0.1f};
    // The array holds values but the count is 0, and the count decides.
    v.visualizer.visualizableValueChanged(0ul, values, 0, 0.0f, 1.0f, 0.5f);
    const auto none = v.paint();
    v.visualizer.visualizableValueChanged(0ul, values, 2, 0.0f, 1.0f, 0.5f);
    const auto two = v.paint();
    v.visualizer.visualizationEnded(0ul);
    const auto ended = v.paint();

    int bars = 0;
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
        {
            EXPECT_EQ(none.getPixelAt(x, y), background.getPixelAt(x, y)) << x << "," << y;
            EXPECT_EQ(ended.getPixelAt(x, y), background.getPixelAt(x, y)) << x << "," << y;
            bars += DrawnVisualizer::isBar(two.getPixelAt(x, y));
        }
    // Guards the comparisons above, which a control that never draws a bar would also pass.
    EXPECT_GT(bars, 0);

    // Values sent after the end are drawn again.
    v.visualizer.visualizableValueChanged(0ul, values, 2, 0.0f, 1.0f, 0.5f);
    const auto again = v.paint();
    for (int y = 0; y < background.getHeight(); ++y)
        for (int x = 0; x < background.getWidth(); ++x)
            ASSERT_EQ(again.getPixelAt(x, y), two.getPixelAt(x, y)) << x << "," << y;
}

TEST(ValueVisualizer, DrawsItsBackgroundOnceForManyBlocks)
{
    RecordingSkinAtUnit sizes(1.0f);
    Shown<UI::ValueVisualizerControl> visualizer;
    visualizer.setSkin(&sizes.skin);
    visualizer.setSize(60, 40);
    paintAtScale(visualizer, 1.0f);

    // Lives outside the loop because the last record's pointer is compared with its data after the
    // loop.
    std::vector<float> block(2);
    for (int i = 0; i < 100; ++i)
    {
        block = {i / 100.0f, 1.0f - i / 100.0f};
        visualizer.visualizableValueChanged(3ul, block.data(), 2, -1.0f, 1.0f, 0.0f);
        paintAtScale(visualizer, 1.0f);
    }
    EXPECT_EQ(sizes.skin.valueVisualizerBackground.count, 1);
    // One paint before the first block and one for each of the 100 blocks.
    EXPECT_EQ(sizes.skin.valueVisualizer.count, 101);

    // The record carries the block's range and origin as they came.
    const auto& last = sizes.skin.valueVisualizer.last;
    EXPECT_EQ(last.values, block.data());
    EXPECT_EQ(last.numValues, 2u);
    EXPECT_EQ(last.minimum, -1.0f);
    EXPECT_EQ(last.maximum, 1.0f);
    EXPECT_EQ(last.origin, 0.0f);
    // 60 x 40 less 2 on each side.
    EXPECT_EQ(last.bounds, juce::Rectangle<float>(2, 2, 56, 36));

    visualizer.visualizationEnded(3ul);
    paintAtScale(visualizer, 1.0f);
    EXPECT_EQ(sizes.skin.valueVisualizer.last.numValues, 0u);
    // The skin is still called after the end, with a null pointer, so it has to go by the count
    // before reading.
    EXPECT_EQ(sizes.skin.valueVisualizer.last.values, nullptr);
}
