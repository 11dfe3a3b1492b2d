/*
 * Checks how icons, texts, filter scales and data sources reach controls that the factory has
 * already built. Most tests go through DecoratedTree, which prepares a processor, builds the tree
 * and applies the decorations last, because these look up finished controls by parameter index.
 * The tests then read back skin data, curves or models, or call parameterChanged by hand to see
 * what a later change does. The last test makes the same calls with a foreign tree, with an empty
 * factory and with no core.
 */
#include "effect/ui/VeltoDecorations.h"

#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "effect/engine/VeltoDSPCore.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/plugin/VeltoProcessor.h"
#include "effect/ui/CascadeVisualizerControl.h"
#include "effect/ui/VeltoControlFactory.h"
#include "effect/ui/VeltoSlotParameters.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/controls/ButtonControl.h"
#include "ui/controls/KnobSliderControl.h"
#include "ui/controls/RadioButtonControl.h"
#include "ui/controls/SliderControl.h"
#include "ui/displays/FilterControl.h"
#include "ui/editor/TreeKit.h"
#include "ui/layout/ControlType.h"
#include "ui/support/UiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel;

namespace
{
// The product's whole tree, built by its factory from its design as the editor builds it, then decorated.
// `extra` is built after the design's tree and before the decorations.
struct DecoratedTree
{
    explicit DecoratedTree(std::function<UI::Container(UI::Design&)> extra = {})
        : processor(std::make_unique<VeltoProcessor>(Korvel::Test::foldersBelow(folder.path().string())))
    {
        processor->prepareToPlay(48000.0, 512);
        kit.build(*processor);
        if (extra)
        {
            // The description is kept in a member declared before the tree, so it outlives the
            // container made from it. Building it after the kit puts its controls behind the
            // design's in the list of a parameter they share.
            extraDescription = extra(processor->getDesign());
            extraTree = kit.factory.makeContainer(extraDescription, nullptr);
        }
        decorations.apply(kit.factory, &processor->getCore());
    }

    // The cast is unchecked and relies on the processor being a VeltoProcessor, which the
    // constructor ensures.
    VeltoDSPCore& core() { return static_cast<VeltoDSPCore&>(processor->getCore()); }
    template <typename T> std::vector<T*> controls(unsigned long index)
    {
        return kit.factory.getControlsForParameter<T>(index);
    }
    // Throws when nothing is found, so a missing control fails the test with its parameter's index
    // instead of dereferencing an empty list. The reference is to the control itself, not to the
    // local list, and holds as long as the tree does.
    template <typename T> T& first(unsigned long index)
    {
        const auto found = controls<T>(index);
        if (found.empty()) throw std::runtime_error("no control of parameter " + std::to_string(index));
        return *found.front();
    }

    // Members die in reverse order: the extra tree and its description, the kit with its controls,
    // the decorations, the processor, and the folder last. Moving the kit above the processor
    // would let controls outlive the parameters and filters they refer to.
    Korvel::Test::TemporaryFolder folder;
    std::unique_ptr<VeltoProcessor> processor;
    VeltoDecorations decorations;
    Korvel::Test::FactoryKit<VeltoControlFactory> kit;
    UI::Container extraDescription;
    // Dies before the factory, as the design's tree does.
    std::unique_ptr<UI::UIContainer> extraTree;
};

std::vector<std::shared_ptr<UI::Icon>> iconsOf(const std::shared_ptr<UI::IconSet>& set)
{
    return set->get();
}

// The order is that of the slot tables: entry i belongs to name i / 4, so eight names cover 32
// slots.
const std::string kModulators[] = {
    "Lfo1", "Lfo2", "Lfo3", "EnvelopeFollower1", "EnvelopeFollower2", "Macro1", "Macro2", "GateModulator"};
} // namespace

TEST(VeltoDecorations, TheSlotTablesNameEachModulatorsFourSlotsInOrder)
{
    VeltoDSPCore core;
    const auto& list = *core.getParameterList();
    const struct
    {
        const char* field;
        const VeltoSlotParameters::Table& table;
    } tables[] = {{"Multiplier", VeltoSlotParameters::multiplier},
                  {"Stereo", VeltoSlotParameters::stereo},
                  {"Polarity", VeltoSlotParameters::polarity},
                  {"Curve", VeltoSlotParameters::curve}};
    for (const auto& t : tables)
        for (std::size_t i = 0; i < t.table.size(); ++i)
        {
            // Slot numbers in the ids start at 1. For i = 20 in the multiplier table, 20 / 4 = 5
            // picks Macro1 and 20 % 4 + 1 = 1, giving "Macro1Multiplier1".
            const auto id = kModulators[i / 4] + t.field + std::to_string(i % 4 + 1);
            const auto* parameter = list.getParameter(id);
            // Stops the test here, since the next line dereferences the parameter.
            ASSERT_NE(parameter, nullptr) << id;
            EXPECT_EQ(parameter->index, Nullable<unsigned long>(t.table[i])) << id;
        }
    // The loop would still pass if the tables and the parameter list were renumbered together.
    // These literals would not: they pin the first slot of Lfo1, the first of Macro1 and the last
    // of GateModulator.
    EXPECT_EQ(VeltoSlotParameters::multiplier.front(), 138u);
    EXPECT_EQ(VeltoSlotParameters::multiplier[20], 71u);
    EXPECT_EQ(VeltoSlotParameters::multiplier.back(), 334u);
}

TEST(VeltoDecorations, IconsAndTextsGoToTheControlsOfTheirParameters)
{
    DecoratedTree tree;
    auto& d = tree.decorations;
    const auto waveforms = iconsOf(d.lfoWaveformIcons);
    const auto spatial = iconsOf(d.spatializationIcons);
    const auto polarity = iconsOf(d.polarityIcons);
    ASSERT_EQ(waveforms.size(), 6u);
    ASSERT_EQ(spatial.size(), 2u);
    ASSERT_EQ(polarity.size(), 2u);
    EXPECT_FALSE(d.modulatorCurveIcon->isBipolar());
    EXPECT_TRUE(d.slotCurveIcon->isBipolar());
    // This is the icon's type before the test itself has reported any change of DistortionType.
    EXPECT_EQ(d.distortionCurveIcon->getCurveType(), 2);

    // Icons are compared as shared pointers, here and below, so a control must hold the
    // decorations' own icon objects; equal copies would fail.
    for (const unsigned long index : {Lfo1Waveform, Lfo2Waveform, Lfo3Waveform})
        EXPECT_EQ(tree.first<UI::RadioButtonControl>(index).getSkinData().icons, waveforms) << index;
    for (const unsigned long index : {Lfo1NoTriplets, Lfo2NoTriplets, Lfo3NoTriplets})
        EXPECT_EQ(tree.first<UI::ButtonControl>(index).getSkinData().texts,
                  std::vector<juce::String>{"No Triplets"})
            << index;
    EXPECT_EQ(tree.first<UI::ButtonControl>(GateModulatorFlip).getSkinData().texts,
              std::vector<juce::String>{"Flip"});

    // One flat index serves all four tables. For i = 13, 13 / 4 = 3 is EnvelopeFollower1 and 13 %
    // 4 + 1 = 2 is its second slot.
    for (std::size_t i = 0; i < 32; ++i)
    {
        SCOPED_TRACE(kModulators[i / 4] + " slot " + std::to_string(i % 4 + 1));
        EXPECT_EQ(tree.first<UI::ButtonControl>(VeltoSlotParameters::multiplier[i]).getSkinData().texts,
                  std::vector<juce::String>{"x0.01"});
        EXPECT_EQ(tree.first<UI::ButtonControl>(VeltoSlotParameters::stereo[i]).getSkinData().icons, spatial);
        EXPECT_EQ(tree.first<UI::ButtonControl>(VeltoSlotParameters::polarity[i]).getSkinData().icons,
                  polarity);
        EXPECT_EQ(tree.first<UI::SliderControl>(VeltoSlotParameters::curve[i]).getSkinData().icon,
                  d.slotCurveIcon);
    }
    // These five sliders share the icon that is not bipolar, while the slots' curve sliders above
    // take the bipolar one. Mixing up the two would show as a different pointer.
    for (const unsigned long index :
         {Lfo1Curve, Lfo2Curve, Lfo3Curve, EnvelopeFollower1Curve, EnvelopeFollower2Curve})
        EXPECT_EQ(tree.first<UI::SliderControl>(index).getSkinData().icon, d.modulatorCurveIcon) << index;
    EXPECT_EQ(tree.first<UI::KnobSliderControl>(DistortionAmount).getSkinData().icon, d.distortionCurveIcon);
}

TEST(VeltoDecorations, OnlyTheFirstControlOfATypeIsDecoratedAndFollowsTheDistortionType)
{
    // A second knob of DistortionAmount and a second toggle of GateModulatorFlip, built after the design's.
    DecoratedTree tree(
        [](UI::Design& tags)
        {
            return UI::Container().withRow({UI::Container().withControl<UI::ControlType::Knob>(
                                                &tags, Nullable<unsigned long>(DistortionAmount)),
                                            UI::Container().withControl<UI::ControlType::ToggleButton>(
                                                &tags, Nullable<unsigned long>(GateModulatorFlip))});
        });
    // The lists come in build order: entry 0 is the design's control and entry 1 the one added by
    // the lambda above. The size checks guard the indexing that follows.
    const auto knobs = tree.controls<UI::KnobSliderControl>(DistortionAmount);
    const auto flips = tree.controls<UI::ButtonControl>(GateModulatorFlip);
    ASSERT_EQ(knobs.size(), 2u);
    ASSERT_EQ(flips.size(), 2u);
    EXPECT_EQ(knobs[0]->getSkinData().icon, tree.decorations.distortionCurveIcon);
    EXPECT_NE(knobs[1]->getSkinData().icon, tree.decorations.distortionCurveIcon);
    // The second toggle may have no text or some other text; only "Flip" is ruled out. The empty
    // test has to come first, as front() on an empty vector is undefined.
    EXPECT_TRUE(flips[1]->getSkinData().texts.empty() || flips[1]->getSkinData().texts.front() != "Flip");

    // Both drawn once; a type change redraws only the decorated one.
    for (auto* knob : knobs)
    {
        // An off-screen paint clears the redraw mark. Without this start, a mark left over from
        // building the tree could pass for an effect of the type change.
        knob->setSize(40, 40);
        juce::Image image(juce::Image::ARGB, 40, 40, true);
        juce::Graphics g(image);
        knob->paintEntireComponent(g, false);
        ASSERT_FALSE(knob->isMarkedForRedraw());
    }
    // Type 0 differs from the 2 that the icon has after decoration, so this is a real change and
    // not a repeat of the current type.
    tree.decorations.parameterChanged(tree.kit.factory, DistortionType, 0.0f);
    EXPECT_TRUE(knobs[0]->isMarkedForRedraw());
    EXPECT_FALSE(knobs[1]->isMarkedForRedraw());
}

TEST(VeltoDecorations, TheDistortionIconFollowsOnlyTheDistortionTypeRoundedHalfAwayFromZero)
{
    // The value 0.5 must give 1, where rounding half to even would give 0; 1.5 gives 2 under
    // either rule. The last three rows must leave the icon alone: another parameter, no parameter
    // at all, and a value that cannot be rounded to a type.
    const struct
    {
        const char* name;
        Nullable<unsigned long> index;
        float value;
        int type;
    } cases[] = {
        {"Pow", DistortionType, 1.5f, 2},        {"TanH", DistortionType, 0.49f, 0},
        {"Exp", DistortionType, 0.5f, 1},        {"the amount", DistortionAmount, 2.0f, 1},
        {"no parameter", std::nullopt, 0.0f, 1}, {"not a number", DistortionType, std::nanf(""), 1},
    };
    DecoratedTree tree;
    auto& icon = *tree.decorations.distortionCurveIcon;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set back to 1 on each pass, so no row depends on the one before. The ignored rows expect
        // this 1: had the amount's 2.0 been taken for a type, the icon would show 2.
        icon.setCurveType(1);
        tree.decorations.parameterChanged(tree.kit.factory, c.index, c.value);
        EXPECT_EQ(icon.getCurveType(), c.type);
    }
}

TEST(VeltoDecorations, FilterDisplaysGetTheirScalesAndDrawTheirOwnFilters)
{
    DecoratedTree tree;
    auto& core = tree.core();
    ASSERT_EQ(core.feedbackChain->filterBlocks.size(), 4u);
    // The range is half the gain scale: 24 stands for -24 to 24. The filter pointers are borrowed
    // from the core, which the tree keeps alive; comparing them shows that each display draws its
    // own filter and not its neighbour's.
    const struct
    {
        unsigned long parameter;
        float range;
        DSP::FilterUIValueProcessor* filter;
    } cases[] = {
        {InputHighPassFrequency, 24.0f, core.inputFilters.get()},
        {HighPassFrequency, 12.0f, core.feedbackChain->filterBlocks[0]->getFilter().get()},
        {LowPassFrequency, 12.0f, core.feedbackChain->filterBlocks[1]->getFilter().get()},
        {BandPassFrequency, 12.0f, core.feedbackChain->filterBlocks[2]->getFilter().get()},
        {PeakFilterFrequency, 12.0f, core.feedbackChain->filterBlocks[3]->getFilter().get()},
    };
    std::vector<UI::FilterControl*> displays;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parameter);
        auto& display = tree.first<UI::FilterControl>(c.parameter);
        auto& curve = display.getCurve();
        EXPECT_EQ(curve.getMinGain(), -c.range);
        EXPECT_EQ(curve.getMaxGain(), c.range);
        EXPECT_EQ(curve.getAxis().minFrequency, 20.0f);
        EXPECT_EQ(curve.getAxis().maxFrequency, 20000.0f);
        EXPECT_EQ(curve.getFilterRef(), c.filter);
        // The points are compared by their bounds further down, so every display gets a real size
        // first.
        display.setSize(300, 100);
        // Keeps the order of the cases, on which the index of the high-pass point below depends.
        displays.push_back(&display);
    }

    // Moving the chain's high-pass frequency moves the high-pass display's point and no other.
    const auto pointPlaces = [&]
    {
        // Joins the points of all displays into one list, display by display, so a single index
        // can name any point.
        std::vector<juce::Rectangle<int>> places;
        for (auto* display : displays)
            for (const auto& point : display->getCurve().getPoints())
                places.push_back(point->getBounds());
        return places;
    };
    const auto before = pointPlaces();
    auto& frequency =
        *tree.processor->getParameterTrees().audioParameters.at(HighPassFrequency).audioParameter;
    // Jumps to the far side of the 0 to 1 range, so the value changes by at least 0.3 whatever the
    // default is: 0.7 would go to 0.2, and 0.5 to 0.8.
    frequency.setValueNotifyingHost(frequency.getValue() > 0.5f ? 0.2f : 0.8f);
    const auto after = pointPlaces();
    ASSERT_EQ(before.size(), after.size());
    // With n points in the input display, places 0 to n - 1 are its own and place n is the first
    // point of the high-pass display.
    const auto highPassPoint =
        displays[0]->getCurve().getPoints().size(); // the input display's points come first
    // Comparing the two conditions checks both directions at once: the high-pass point has to
    // move, and each other point has to stay.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i] != after[i], i == highPassPoint) << "point " << i;
}

TEST(VeltoDecorations, TheCascadeReadsTheInputAsDryAndTheProcessedSignalAsWet)
{
    DecoratedTree tree;
    auto& model = tree.first<CascadeVisualizerControl>(CascadeShifter).getModel();
    // Guards the two indices below. Addresses are compared, so the model must point at the core's
    // own outputs, with the first spectrogram as dry and the second as wet; swapping them would
    // fail both checks.
    ASSERT_EQ(tree.core().spectrograms.size(), 2u);
    EXPECT_EQ(model.drySpectrum, &tree.core().spectrograms[0]->getOutput());
    EXPECT_EQ(model.wetSpectrum, &tree.core().spectrograms[1]->getOutput());
}

TEST(VeltoDecorations, MissingPiecesAreSkipped)
{
    // Another product's tree and core: nothing to decorate, nothing fails.
    {
        Korvel::Test::UiFixtureProcessor processor;
        Korvel::Test::FactoryKit<VeltoControlFactory> kit;
        kit.build(processor);
        VeltoDecorations decorations;
        EXPECT_NO_THROW(decorations.apply(kit.factory, &processor.getCore()));
        // With no distortion knob in the tree there is nothing to redraw, and the call must still
        // return normally.
        EXPECT_NO_THROW(decorations.parameterChanged(kit.factory, DistortionType, 1.0f));
    }
    // A factory that built nothing.
    {
        VeltoControlFactory factory;
        VeltoDecorations decorations;
        EXPECT_NO_THROW(decorations.apply(factory, nullptr));
        EXPECT_NO_THROW(decorations.parameterChanged(factory, DistortionType, 1.0f));
    }
    // The product's tree with no core: the decorations, but no filters and no spectra.
    {
        Korvel::Test::TemporaryFolder folder;
        VeltoProcessor processor(Korvel::Test::foldersBelow(folder.path().string()));
        Korvel::Test::FactoryKit<VeltoControlFactory> kit;
        kit.build(processor);
        VeltoDecorations decorations;
        decorations.apply(kit.factory, nullptr);
        EXPECT_EQ(kit.factory.getControlsForParameter<UI::ButtonControl>(GateModulatorFlip)
                      .front()
                      ->getSkinData()
                      .texts,
                  std::vector<juce::String>{"Flip"});
        auto* display = kit.factory.getControlsForParameter<UI::FilterControl>(HighPassFrequency).front();
        EXPECT_EQ(display->getCurve().getFilterRef(), nullptr);
        // The scale does not depend on the core, so it is set even though the display has no
        // filter to draw.
        EXPECT_EQ(display->getCurve().getMaxGain(), 12.0f);
        auto* cascade = kit.factory.getControlsForParameter<CascadeVisualizerControl>(CascadeShifter).front();
        EXPECT_EQ(cascade->getModel().drySpectrum, nullptr);
        // No window drives this display, so the test sizes it and advances it by hand. With null
        // spectra the refresh must get through and leave the last row of points dark.
        cascade->setSize(800, 320);
        cascade->refresh(0.03);
        for (const auto& dot : cascade->getModel().points.back())
            EXPECT_FALSE(dot.brightness > 0.0f);
    }
}
