/*
 * Checks which control the factory makes for a layout tag, and that the cascade built from the
 * product's design answers to two parameters. The first test hands tags straight to
 * makeControlForType and needs no processor. The second builds the whole design for a processor
 * and then finds the control by parameter index.
 */
#include "effect/ui/VeltoControlFactory.h"

#include "effect/design/CascadeVisualizer.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/plugin/VeltoProcessor.h"
#include "effect/ui/CascadeVisualizerControl.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/editor/TreeKit.h"
#include "ui/layout/ControlType.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
// Adds nothing to the cascade's tag, so a dynamic_cast to the base accepts it where a comparison
// of exact types would not.
struct WiderCascade : CascadeVisualizer
{
};
struct UnknownTag : Korvel::UI::ControlTypeObject
{
};
} // namespace

TEST(VeltoControlFactory, BuildsTheCascadeDisplayForItsTagAndNothingForAnyOther)
{
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<Korvel::UI::ControlTypeObject>()> tag;
        bool cascade;
    } cases[] = {
        {"the cascade's tag", [] { return std::make_unique<CascadeVisualizer>(); }, true},
        {"a tag derived from it", [] { return std::make_unique<WiderCascade>(); }, true},
        {"a library tag", [] { return std::make_unique<Korvel::UI::ControlType::Knob>(); }, false},
        {"an unknown tag", [] { return std::make_unique<UnknownTag>(); }, false},
        {"no tag", [] { return nullptr; }, false},
    };
    VeltoControlFactory factory;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Owns the tag until the end of the pass, so the raw pointer handed over below stays
        // valid; in the last case it is null.
        const auto tag = c.tag();
        const auto control = factory.makeControlForType(tag.get());
        EXPECT_EQ(control != nullptr, c.cascade);
        EXPECT_EQ(dynamic_cast<CascadeVisualizerControl*>(control.get()) != nullptr, c.cascade);
    }
}

TEST(VeltoControlFactory, TheDesignsCascadeIsBoundToTheShifterAndItsSwitch)
{
    Korvel::Test::TemporaryFolder folder;
    VeltoProcessor processor(Korvel::Test::foldersBelow(folder.path().string()));
    Korvel::Test::FactoryKit<VeltoControlFactory> kit;
    kit.build(processor);

    const auto displays = kit.factory.getControlsForParameter<CascadeVisualizerControl>(CascadeShifter);
    ASSERT_EQ(displays.size(), 1u);
    // Equal vectors of pointers mean that one and the same control is listed under both indices,
    // not a second display for the switch.
    EXPECT_EQ(kit.factory.getControlsForParameter<CascadeVisualizerControl>(CascadeShifterOnOff), displays);
    ASSERT_NE(displays[0]->getShiftParameter(), nullptr);
    ASSERT_NE(displays[0]->getOnOffParameter(), nullptr);
    EXPECT_EQ(displays[0]->getShiftParameter()->paramID, "CascadeShifter");
    EXPECT_EQ(displays[0]->getOnOffParameter()->paramID, "CascadeShifterOnOff");
    // Its colour comes from the design, as every control's.
    EXPECT_EQ(displays[0]->getControlColour(), juce::Colour(0xFF00B8F8));
}
