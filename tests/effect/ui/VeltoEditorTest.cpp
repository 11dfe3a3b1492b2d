/*
 * These tests open the real editor on a real processor, prepared at 48 kHz with 512-sample blocks
 * and kept in a temporary folder. The first follows the editor from creation to closing and looks
 * through its factory at the decorated controls. The second changes a host parameter and runs the
 * editor's update pass by hand, which separates what a change queues from what a pass shows.
 */
#include "effect/ui/VeltoEditor.h"

#include "effect/engine/VeltoParamEnum.h"
#include "effect/plugin/VeltoProcessor.h"
#include "effect/ui/CascadeVisualizerControl.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/controls/ButtonControl.h"
#include "ui/controls/KnobSliderControl.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvel;

namespace
{
struct OpenEditor
{
    OpenEditor()
        : processor(std::make_unique<VeltoProcessor>(Korvel::Test::foldersBelow(folder.path().string())))
    {
        processor->prepareToPlay(48000.0, 512);
    }

    void open() { editor.reset(processor->createEditor()); }
    // Needs open() first. The reference cast throws std::bad_cast for an editor of another type.
    VeltoEditor& velto() { return dynamic_cast<VeltoEditor&>(*editor); }
    juce::RangedAudioParameter& host(unsigned long index)
    {
        return *processor->getParameterTrees().audioParameters.at(index).audioParameter;
    }

    // Members are destroyed in reverse order: the editor goes before the processor that made it,
    // and the folder outlives both. The folder also has to come first because the processor's
    // initialiser reads its path.
    Korvel::Test::TemporaryFolder folder;
    std::unique_ptr<VeltoProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST(VeltoEditor, TheProcessorOpensTheProductsEditorDecoratedOverItsOwnFactory)
{
    OpenEditor e;
    e.open();
    ASSERT_NE(dynamic_cast<VeltoEditor*>(e.editor.get()), nullptr);
    auto& editor = e.velto();
    ASSERT_NE(dynamic_cast<VeltoControlFactory*>(editor.controlFactory.get()), nullptr);

    // Decorated: a text, and the cascade reading the core's two analyses.
    const auto flips = editor.controlFactory->getControlsForParameter<UI::ButtonControl>(GateModulatorFlip);
    ASSERT_FALSE(flips.empty());
    EXPECT_EQ(flips.front()->getSkinData().texts, std::vector<juce::String>{"Flip"});
    const auto cascades =
        editor.controlFactory->getControlsForParameter<CascadeVisualizerControl>(CascadeShifter);
    ASSERT_EQ(cascades.size(), 1u);
    EXPECT_NE(cascades.front()->getModel().drySpectrum, nullptr);
    EXPECT_NE(cascades.front()->getModel().wetSpectrum, nullptr);

    // Closing hands the processor back.
    e.editor.reset();
    EXPECT_EQ(e.processor->getListener(), nullptr);
}

TEST(VeltoEditor, TheDistortionIconShowsTheQueuedTypeFromTheFirstPassOn)
{
    OpenEditor e;
    auto& type = e.host(DistortionType);
    // Set before the editor exists, so the change is already waiting when it opens.
    type.setValueNotifyingHost(type.convertTo0to1(0.0f)); // TanH
    e.open();
    auto& editor = e.velto();
    auto& icon = *editor.decorations.distortionCurveIcon;
    EXPECT_EQ(icon.getCurveType(), 2);

    editor.checkParametersToUpdate();
    EXPECT_EQ(icon.getCurveType(), 0);

    type.setValueNotifyingHost(type.convertTo0to1(1.0f)); // Exp
    // The host's change alone leaves the icon at 0; the next pass moves it to 1.
    EXPECT_EQ(icon.getCurveType(), 0);
    editor.checkParametersToUpdate();
    EXPECT_EQ(icon.getCurveType(), 1);
}
