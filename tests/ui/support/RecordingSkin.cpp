/*
 * Counts what components ask of a skin, so that tests can check which requests were made. Each
 * kind of drawing has its own record with a count, which `drawCount` adds up; font and height
 * requests go to two separate counters. A test can call `reset` to look only at what happens
 * afterwards.
 */
#include "ui/support/RecordingSkin.h"

namespace Korvel::Test
{
void RecordingSkin::reset()
{
    // Only the counters and draw records are cleared. The fonts and heights that the getters
    // return keep their values.
    fontCalls = 0;
    heightCalls = 0;
    background = {};
    section = {};
    draggable = {};
    slot = {};
    box = {};
    button = {};
    triggerButton = {};
    incrementButton = {};
    buttonModulation = {};
    radioButton = {};
    knob = {};
    knobModulation = {};
    verticalSlider = {};
    verticalSliderModulation = {};
    horizontalSlider = {};
    horizontalSliderModulation = {};
    comboBox = {};
    popupMenuBackground = {};
    popupMenuItem = {};
    filterPoint = {};
    valueVisualizerBackground = {};
    valueVisualizer = {};
    keyboardKey = {};
    wheels = {};
}

int RecordingSkin::drawCount() const
{
    // Font and height requests are left out. A new draw record has to be added both here and in
    // `reset`.
    return background.count + section.count + draggable.count + slot.count + box.count + button.count +
           triggerButton.count + incrementButton.count + buttonModulation.count + radioButton.count +
           knob.count + knobModulation.count + verticalSlider.count + verticalSliderModulation.count +
           horizontalSlider.count + horizontalSliderModulation.count + comboBox.count +
           popupMenuBackground.count + popupMenuItem.count + filterPoint.count +
           valueVisualizerBackground.count + valueVisualizer.count + keyboardKey.count + wheels.count;
}

juce::Font RecordingSkin::getValueFont()
{
    // The three font getters share this counter, so it does not tell which font was requested.
    ++fontCalls;
    return valueFont;
}

juce::Font RecordingSkin::getTitleFont()
{
    ++fontCalls;
    return titleFont;
}

juce::Font RecordingSkin::getBoldFont()
{
    ++fontCalls;
    return boldFont;
}

float RecordingSkin::getSectionTitleHeight()
{
    // The five height getters likewise share one counter.
    ++heightCalls;
    return sectionTitleHeight;
}

float RecordingSkin::getControlTitleHeight()
{
    ++heightCalls;
    return controlTitleHeight;
}

float RecordingSkin::getPageSelectorHeight()
{
    ++heightCalls;
    return pageSelectorHeight;
}

float RecordingSkin::getHeaderHeight()
{
    ++heightCalls;
    return headerHeight;
}

float RecordingSkin::getKeyboardHeight()
{
    ++heightCalls;
    return keyboardHeight;
}
} // namespace Korvel::Test
