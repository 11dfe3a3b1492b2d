#pragma once

#include "ui/skin/ButtonSkinData.h"
#include "ui/skin/ComboBoxSkinData.h"
#include "ui/skin/ContainerSkinData.h"
#include "ui/skin/KeyboardSkinData.h"
#include "ui/skin/PopupMenuItemSkinData.h"
#include "ui/skin/RadioSkinData.h"
#include "ui/skin/SizeReferenceUser.h"
#include "ui/skin/SliderSkinData.h"
#include "ui/skin/SlotSkinData.h"
#include "ui/skin/ValueVisualizerSkinData.h"
#include "ui/skin/WheelSkinData.h"

#include <juce_graphics/juce_graphics.h>

namespace Korvel::UI
{
// The editor's look. Components never draw their look themselves: they fill a record and hand it to one of
// these operations, which draw in the caller's coordinates and leave the graphics state as they found it.
// All of it runs under the message-manager lock: on the message thread, or on the OpenGL render thread while
// it paints the component tree.
class Skin : public SizeReferenceUser
{
public:
    using SizeReferenceUser::SizeReferenceUser;
    ~Skin() override = default;

    // Fonts at the current scaled size, as copies.
    virtual juce::Font getValueFont() = 0; // values, control texts, menu items
    virtual juce::Font getTitleFont() = 0;
    virtual juce::Font getBoldFont() = 0;

    virtual float getSectionTitleHeight() = 0;
    virtual float getControlTitleHeight() = 0;
    virtual float getPageSelectorHeight() = 0;
    virtual float getHeaderHeight() = 0;
    virtual float getKeyboardHeight() = 0;

    virtual void drawBackground(juce::Graphics& g, juce::Rectangle<float> area) = 0;
    virtual void drawSection(juce::Graphics& g, ContainerSkinData& data) = 0;
    // A re-orderable effect block.
    virtual void drawDraggable(juce::Graphics& g, ContainerSkinData& data) = 0;
    // An empty place of a block chain.
    virtual void drawSlot(juce::Graphics& g, SlotSkinData& data) = 0;
    virtual void drawBox(juce::Graphics& g, ContainerSkinData& data) = 0;
    // Toggle, system and plain buttons.
    virtual void drawButton(juce::Graphics& g, ButtonSkinData& data) = 0;
    virtual void drawTriggerButton(juce::Graphics& g, ButtonSkinData& data) = 0;
    // The one operation that writes into its record (it marks the record's kind).
    virtual void drawIncrementButton(juce::Graphics& g, ButtonSkinData& data) = 0;
    // Overlays of visualised values, drawn over the cached look on every repaint.
    virtual void drawButtonModulation(juce::Graphics& g, ButtonSkinData& data) = 0;
    virtual void drawRadioButton(juce::Graphics& g, RadioSkinData& data) = 0;
    virtual void drawKnob(juce::Graphics& g, SliderSkinData& data) = 0;
    virtual void drawKnobModulation(juce::Graphics& g, SliderSkinData& data) = 0;
    virtual void drawVerticalSlider(juce::Graphics& g, SliderSkinData& data) = 0;
    virtual void drawVerticalSliderModulation(juce::Graphics& g, SliderSkinData& data) = 0;
    virtual void drawHorizontalSlider(juce::Graphics& g, SliderSkinData& data) = 0;
    virtual void drawHorizontalSliderModulation(juce::Graphics& g, SliderSkinData& data) = 0;
    virtual void drawComboBox(juce::Graphics& g, ComboBoxSkinData& data) = 0;
    virtual void drawPopupMenuBackground(juce::Graphics& g, ContainerSkinData& data) = 0;
    virtual void drawPopupMenuItem(juce::Graphics& g, PopupMenuItemSkinData& data) = 0;
    virtual void drawFilterPoint(juce::Graphics& g, ContainerSkinData& data) = 0;
    virtual void drawValueVisualizerBackground(juce::Graphics& g, ValueVisualizerSkinData& data) = 0;
    virtual void drawValueVisualizer(juce::Graphics& g, ValueVisualizerSkinData& data) = 0;
    virtual void drawKeyboardKey(juce::Graphics& g, KeyboardSkinData data) = 0;
    virtual void drawWheels(juce::Graphics& g, WheelSkinData data) = 0;
};
} // namespace Korvel::UI
