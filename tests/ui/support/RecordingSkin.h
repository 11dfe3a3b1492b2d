/*
 * Stands in for a real skin in component tests: fonts and heights come from public fields, and
 * each drawing call is copied into a tally of its own instead of being painted. Settings flow from
 * the test to the component and records flow back through the same object, so a test sets the
 * fields first, lets the component lay out and paint, then reads the counts and last records.
 * Calling reset between two steps keeps their counts apart.
 */
#pragma once

#include "ui/skin/Skin.h"

#include <juce_graphics/juce_graphics.h>

namespace Korvel::Test
{
// A skin that draws nothing and remembers, per operation, how often it was called and the record of the last
// call, so component tests can check what they hand the skin. Fonts and heights are plain settable values.
class RecordingSkin : public UI::Skin
{
public:
    // Tally for one operation. Record must be default constructible and copy assignable. While
    // count is 0, last is just a value-initialised record, so check count before reading it.
    template <typename Record> struct Calls
    {
        int count = 0;
        Record last{};

        // Overwrites the previous record, so no history is kept: after three calls count is 3 and
        // last equals the third argument.
        void record(const Record& r)
        {
            ++count;
            last = r;
        }
    };

    explicit RecordingSkin(UI::SizeReference* reference = nullptr) : Skin(reference) {}

    // Forgets every call (the fonts and heights stay).
    void reset();
    // Calls of every drawing operation together.
    int drawCount() const;

    // The fonts share one counter and the heights another, so a counter alone can't tell which
    // getter was asked; distinct field values let a test see which one the component used.
    juce::Font getValueFont() override;
    juce::Font getTitleFont() override;
    juce::Font getBoldFont() override;
    float getSectionTitleHeight() override;
    float getControlTitleHeight() override;
    float getPageSelectorHeight() override;
    float getHeaderHeight() override;
    float getKeyboardHeight() override;

    // The area itself is the record here, as this operation gets no skin data object.
    void drawBackground(juce::Graphics&, juce::Rectangle<float> area) override { background.record(area); }
    // The reference is non-const to fit the base signature, but the data is only read. The tally
    // keeps its own copy, so last shows the record as it was at the call, not after later edits by
    // the component.
    void drawSection(juce::Graphics&, UI::ContainerSkinData& d) override { section.record(d); }
    void drawDraggable(juce::Graphics&, UI::ContainerSkinData& d) override { draggable.record(d); }
    void drawSlot(juce::Graphics&, UI::SlotSkinData& d) override { slot.record(d); }
    void drawBox(juce::Graphics&, UI::ContainerSkinData& d) override { box.record(d); }
    void drawButton(juce::Graphics&, UI::ButtonSkinData& d) override { button.record(d); }
    void drawTriggerButton(juce::Graphics&, UI::ButtonSkinData& d) override { triggerButton.record(d); }
    void drawIncrementButton(juce::Graphics&, UI::ButtonSkinData& d) override { incrementButton.record(d); }
    void drawButtonModulation(juce::Graphics&, UI::ButtonSkinData& d) override { buttonModulation.record(d); }
    void drawRadioButton(juce::Graphics&, UI::RadioSkinData& d) override { radioButton.record(d); }
    void drawKnob(juce::Graphics&, UI::SliderSkinData& d) override { knob.record(d); }
    void drawKnobModulation(juce::Graphics&, UI::SliderSkinData& d) override { knobModulation.record(d); }
    void drawVerticalSlider(juce::Graphics&, UI::SliderSkinData& d) override { verticalSlider.record(d); }
    void drawVerticalSliderModulation(juce::Graphics&, UI::SliderSkinData& d) override
    {
        verticalSliderModulation.record(d);
    }
    void drawHorizontalSlider(juce::Graphics&, UI::SliderSkinData& d) override { horizontalSlider.record(d); }
    void drawHorizontalSliderModulation(juce::Graphics&, UI::SliderSkinData& d) override
    {
        horizontalSliderModulation.record(d);
    }
    void drawComboBox(juce::Graphics&, UI::ComboBoxSkinData& d) override { comboBox.record(d); }
    void drawPopupMenuBackground(juce::Graphics&, UI::ContainerSkinData& d) override
    {
        popupMenuBackground.record(d);
    }
    void drawPopupMenuItem(juce::Graphics&, UI::PopupMenuItemSkinData& d) override
    {
        popupMenuItem.record(d);
    }
    void drawFilterPoint(juce::Graphics&, UI::ContainerSkinData& d) override { filterPoint.record(d); }
    void drawValueVisualizerBackground(juce::Graphics&, UI::ValueVisualizerSkinData& d) override
    {
        valueVisualizerBackground.record(d);
    }
    void drawValueVisualizer(juce::Graphics&, UI::ValueVisualizerSkinData& d) override
    {
        valueVisualizer.record(d);
    }
    // Taken by value, unlike the draws above, because override demands the base signature. Calls
    // for several keys share this tally: count tells how many came, but only the last key's data
    // remains.
    void drawKeyboardKey(juce::Graphics&, UI::KeyboardSkinData d) override { keyboardKey.record(d); }
    void drawWheels(juce::Graphics&, UI::WheelSkinData d) override { wheels.record(d); }

    // What the getters return. Heights are fixed pixels here, not derived from the fonts.
    juce::Font valueFont{12.0f};
    juce::Font titleFont{12.0f};
    juce::Font boldFont{12.0f, juce::Font::bold};
    // Changing a font leaves the heights alone: with titleFont set to 24, this stays 18 until the
    // test changes it too.
    float sectionTitleHeight = 18.0f;
    float controlTitleHeight = 12.0f;
    float pageSelectorHeight = 21.6f;
    float headerHeight = 26.4f;
    float keyboardHeight = 42.0f;

    int fontCalls = 0;   // any of the three font getters
    int heightCalls = 0; // any of the five height getters

    Calls<juce::Rectangle<float>> background;
    Calls<UI::ContainerSkinData> section;
    Calls<UI::ContainerSkinData> draggable;
    Calls<UI::SlotSkinData> slot;
    Calls<UI::ContainerSkinData> box;
    Calls<UI::ButtonSkinData> button;
    Calls<UI::ButtonSkinData> triggerButton;
    Calls<UI::ButtonSkinData> incrementButton;
    Calls<UI::ButtonSkinData> buttonModulation;
    Calls<UI::RadioSkinData> radioButton;
    Calls<UI::SliderSkinData> knob;
    Calls<UI::SliderSkinData> knobModulation;
    Calls<UI::SliderSkinData> verticalSlider;
    Calls<UI::SliderSkinData> verticalSliderModulation;
    Calls<UI::SliderSkinData> horizontalSlider;
    Calls<UI::SliderSkinData> horizontalSliderModulation;
    Calls<UI::ComboBoxSkinData> comboBox;
    Calls<UI::ContainerSkinData> popupMenuBackground;
    Calls<UI::PopupMenuItemSkinData> popupMenuItem;
    Calls<UI::ContainerSkinData> filterPoint;
    Calls<UI::ValueVisualizerSkinData> valueVisualizerBackground;
    Calls<UI::ValueVisualizerSkinData> valueVisualizer;
    Calls<UI::KeyboardSkinData> keyboardKey;
    Calls<UI::WheelSkinData> wheels;
};
} // namespace Korvel::Test
