#pragma once

#include "plugin/PluginProcessor.h"
#include "ui/editor/ControlFactory.h"
#include "ui/editor/UIContainer.h"
#include "ui/skin/SizeReferenceComponent.h"
#include "ui/support/RecordingSkin.h"
#include "ui/support/SteppedClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Korvel::Test
{
// The set-up every tree test shares: a recording skin at a 360-pixel reference height (one unit is one
// pixel, the margin 2), a stepped clock for the slides and fades, menus that only count their openings,
// and a factory of type F prepared as the editor prepares it.
template <typename F = UI::ControlFactory> struct FactoryKit
{
    FactoryKit()
    {
        sizes.setSize(10, 360);
        factory.animationClock = &clock;
        factory.popupOpener = [this](juce::ComboBox& box) { popups.push_back(&box); };
        factory.setSkin(&skin);
    }

    // The processor's design, built from its root; `controlEditor` hears the controls' mice.
    void build(DSP::PluginProcessor& processor, juce::MouseListener* controlEditor = nullptr)
    {
        factory.setHistoryManager(processor.getCore().getHistoryManager());
        factory.prepare(controlEditor, &processor, &processor.getDesign());
        root = factory.makeContainer(processor.getDesign().getStack(), nullptr);
    }

    UI::SizeReferenceComponent sizes;
    RecordingSkin skin{&sizes};
    SteppedClock clock;
    F factory;
    std::vector<juce::ComboBox*> popups;
    // Last: the tree dies before the factory whose tables point into it.
    std::unique_ptr<UI::UIContainer> root;
};

// The product's processor with its real design (the update check's worker included), presets in a folder
// of the system's temporary folder.
struct VeltoTestProcessor : DSP::PluginProcessor
{
    VeltoTestProcessor();
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};

// The order a string-array parameter holds now, one entry per slot.
std::vector<Nullable<unsigned long>> orderOf(DSP::PluginProcessor& processor, unsigned long parameter);

// A left-button mouse event for a drag of `block` inside `parent`, positions in the parent's coordinates.
juce::MouseEvent dragEvent(juce::Component& parent, juce::Component& block, juce::Point<float> position,
                           juce::Point<float> pressedAt, bool dragged);

// The first node below `node` (depth first, pages and children, `node` included) with this title.
UI::UIContainer* findNode(UI::UIContainer& node, const std::string& title);
} // namespace Korvel::Test
