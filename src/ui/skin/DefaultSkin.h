#pragma once

#include "ui/skin/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
// The editor's look: the three embedded Oswald faces, row heights in title-font heights, and one drawing
// operation per kind of element.
class DefaultSkin : public Skin
{
public:
    // Message thread. The reference must outlive the skin.
    explicit DefaultSkin(SizeReference& reference);

    juce::Font getValueFont() override;
    juce::Font getTitleFont() override;
    juce::Font getBoldFont() override;

    float getSectionTitleHeight() override;
    float getControlTitleHeight() override;
    float getPageSelectorHeight() override;
    float getHeaderHeight() override;
    float getKeyboardHeight() override;

    void drawBackground(juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawSection(juce::Graphics& g, ContainerSkinData& data) override;
    void drawDraggable(juce::Graphics& g, ContainerSkinData& data) override;
    void drawSlot(juce::Graphics& g, SlotSkinData& data) override;
    void drawBox(juce::Graphics& g, ContainerSkinData& data) override;
    void drawButton(juce::Graphics& g, ButtonSkinData& data) override;
    void drawTriggerButton(juce::Graphics& g, ButtonSkinData& data) override;
    void drawIncrementButton(juce::Graphics& g, ButtonSkinData& data) override;
    void drawButtonModulation(juce::Graphics& g, ButtonSkinData& data) override;
    void drawRadioButton(juce::Graphics& g, RadioSkinData& data) override;
    void drawKnob(juce::Graphics& g, SliderSkinData& data) override;
    void drawKnobModulation(juce::Graphics& g, SliderSkinData& data) override;
    void drawVerticalSlider(juce::Graphics& g, SliderSkinData& data) override;
    void drawVerticalSliderModulation(juce::Graphics& g, SliderSkinData& data) override;
    void drawHorizontalSlider(juce::Graphics& g, SliderSkinData& data) override;
    void drawHorizontalSliderModulation(juce::Graphics& g, SliderSkinData& data) override;
    void drawComboBox(juce::Graphics& g, ComboBoxSkinData& data) override;
    void drawPopupMenuBackground(juce::Graphics& g, ContainerSkinData& data) override;
    void drawPopupMenuItem(juce::Graphics& g, PopupMenuItemSkinData& data) override;
    void drawFilterPoint(juce::Graphics& g, ContainerSkinData& data) override;
    void drawValueVisualizerBackground(juce::Graphics& g, ValueVisualizerSkinData& data) override;
    void drawValueVisualizer(juce::Graphics& g, ValueVisualizerSkinData& data) override;
    void drawKeyboardKey(juce::Graphics& g, KeyboardSkinData data) override;
    void drawWheels(juce::Graphics& g, WheelSkinData data) override;

    // Row heights in title-font heights.
    static constexpr float sectionTitleFactor = 1.5f;
    static constexpr float controlTitleFactor = 1.0f;
    static constexpr float pageSelectorFactor = 1.8f;
    static constexpr float headerFactor = 2.2f;
    static constexpr float keyboardFactor = 3.5f;

protected:
    // The stored fonts keep their own height; the getters hand out resized copies, which share the typeface.
    juce::Font valueFont; // Oswald Light
    juce::Font titleFont; // Oswald Regular
    juce::Font boldFont;  // Oswald Bold
    // Texts, glyphs, grips and other foreground marks.
    juce::Colour textColour;

private:
    juce::Font scaledCopy(const juce::Font& font) const;

    // The bar sliders of both orientations and their overlays.
    void drawSlider(juce::Graphics& g, SliderSkinData& data, bool horizontal);
    void drawSliderModulation(juce::Graphics& g, SliderSkinData& data, bool horizontal);
    // The round handle of filter points and of the knob's pointer.
    void drawPoint(juce::Graphics& g, const ContainerSkinData& data);
};
} // namespace Korvel::UI
