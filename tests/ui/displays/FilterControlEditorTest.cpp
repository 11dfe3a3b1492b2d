#include "DisplayTestKit.h"
#include "FilterBands.h"
#include "ui/controls/ControlEditorManager.h"

#include <gtest/gtest.h>

using namespace Korvel;
using namespace Korvel::Test;

// A right press on a point: with one band the display decides (its editor lists the display's parameters);
// with more, each point opens the editor of its own band.
TEST(FilterControl, ARightClickOnAPointEditsTheDisplayOrItsOwnBand)
{
    for (int count : {1, 2})
    {
        SCOPED_TRACE(count);
        FilterBands bands(count);
        ControlProbe control;
        control.setSize(600, 300);
        auto record = bands.record();
        UI::Container container;
        control.initControl(nullptr, container, record);

        auto& point = *control.getCurve().getPoints().back();
        const auto* edited = UI::ControlEditorManager::findEditedControl(
            pressAt(point, {7.0f, 7.0f}, juce::ModifierKeys::rightButtonModifier));
        ASSERT_NE(edited, nullptr);
        const auto& parameters = edited->getParametersData().parameters;
        if (count == 1)
        {
            EXPECT_NE(edited, &point);
            EXPECT_EQ(parameters.size(), record.parameters.size()) << "the display's parameters";
        }
        else
        {
            EXPECT_EQ(edited, &point);
            ASSERT_EQ(parameters.size(), 3u);
            EXPECT_EQ(parameters[0].audioParameter, bands.bands.back().frequency) << "its own band";
        }
    }
}
