/*
 * Follows parameter values between three places: the host's parameters, the model parameters in
 * the core and an attached editor. The fixture builds a processor over a temporary folder, and its
 * helpers set host values in plain units and read the model behind them. The tests then go both
 * ways: a host change travels to the model and the editor, while undo, relationships and a state
 * report carry model values back to the host. Counting listeners and recording editors show that
 * such an echo ends instead of going round again. The last test runs audio through a
 * VeltoProcessor of its own.
 */
#include "plugin/support/ProcessorFixture.h"

#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ParameterRelationship.h"
#include "dsp/framework/StringArrayParameter.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/plugin/VeltoProcessor.h"
#include "plugin/model/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// Counts what a host hears of one host parameter.
class HostEar : public juce::AudioProcessorParameter::Listener
{
public:
    // Must be destroyed before the processor that owns the parameter, since the destructor still
    // takes itself off the listener list. A local in a test satisfies that, as the fixture
    // outlives it.
    explicit HostEar(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~HostEar() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    int changes = 0;
};

// Records the text and visualisation updates as well.
class FullRecordingEditor : public RecordingEditor
{
public:
    void updateStringArrayParameter(Nullable<unsigned long> index,
                                    DSP::PluginProcessor::StringArrayValues values) override
    {
        std::string texts = "list " + std::to_string(index.value_or(999));
        for (const auto& v : values)
            texts += " " + v.text;
        calls.push_back(texts);
    }
    void visualizableValueChanged(Nullable<unsigned long> index, float*, unsigned long count, float, float,
                                  float) override
    {
        // Keeps a count for each index rather than the samples, and leaves out updates that carry
        // none.
        if (count > 0) ++visualised[index.value_or(999)];
    }

    std::map<unsigned long, int> visualised;
};

class ParameterRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<FixtureProcessor>(foldersBelow(folder.path().string()));
        processor->prepareToPlay(48000.0, 512);
    }

    juce::RangedAudioParameter& host(FixtureParameter index)
    {
        return *processor->getParameterTrees().audioParameters.at(index).audioParameter;
    }
    juce::RangedAudioParameter& pageSelector()
    {
        return *processor->getParameterTrees().systemAudioParameters.at(0).audioParameter;
    }
    DSP::Parameter& model(FixtureParameter index) { return *processor->getCore().getParameterAt(index); }
    DSP::Parameter& pageModel() { return *processor->getCore().getParameterList()->extraParameters.at(0); }
    DSP::HistoryManager& history() { return *processor->getCore().getHistoryManager(); }

    // JUCE host parameters work in 0 to 1, the tests in plain units. The conversion snaps to the
    // parameter's range, so a value beyond it does not reach the model this way.
    static void set(juce::RangedAudioParameter& p, float value)
    {
        p.setValueNotifyingHost(p.convertTo0to1(value));
    }
    static float plain(juce::RangedAudioParameter& p) { return p.convertFrom0to1(p.getValue()); }

    // Gain and Internal linked: whichever moves, the other takes its value.
    void linkGainAndInternal()
    {
        auto link = std::make_unique<DSP::ParameterRelationship>();
        link->type = DSP::ParameterRelationship::Linked;
        link->parameters = {Gain, Internal};
        processor->getCore().getParameterList()->relationships.push_back(std::move(link));
    }

    // Every host parameter of the three trees against its model parameter.
    void expectHostsFollowTheModel(const char* when)
    {
        auto& trees = processor->getParameterTrees();
        int compared = 0;
        // Internal is hidden but has its record in audioParameters, as its use with host() shows,
        // so these two tables cover the three trees.
        for (const auto* table : {&trees.audioParameters, &trees.systemAudioParameters})
            for (const auto& record : *table)
            {
                if (record.audioParameter == nullptr) continue;
                auto* m = dynamic_cast<DSP::Parameter*>(record.parameter);
                ASSERT_NE(m, nullptr);
                EXPECT_FLOAT_EQ(plain(*record.audioParameter), m->getRawValue()) << m->ID << " " << when;
                ++compared;
            }
        // Records without a host parameter are skipped above, so this count keeps the check from
        // passing on empty tables.
        EXPECT_EQ(compared, 5) << when; // three exposed, one hidden, one page selector
    }

    // Declared first and so destroyed last: the processor goes while the JUCE runtime and the
    // folder still exist.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    std::unique_ptr<FixtureProcessor> processor;
};
} // namespace

TEST_F(ParameterRoadTest, AHostChangeReachesTheModelAndTheEditorOnce)
{
    RecordingEditor editor;
    processor->attachEditor(&editor);

    set(host(Gain), 1.5f);
    set(host(Mode), 2.0f);
    set(host(Internal), 0.75f); // the hidden tree
    EXPECT_FLOAT_EQ(model(Gain).getRawValue(), 1.5f);
    EXPECT_EQ(model(Mode).getRawValue(), 2.0f);
    EXPECT_FLOAT_EQ(model(Internal).getRawValue(), 0.75f);
    // One call for each of the three changes: the model's answer to a host change must not come
    // back as a second one.
    ASSERT_EQ(editor.calls.size(), 3u);
    EXPECT_EQ(editor.calls[1], "parameter 1 2.000000");

    // Beyond the range (a caller other than the tree): the model clamps.
    processor->parameterChanged(juce::String("Gain"), 7.0f);
    EXPECT_EQ(model(Gain).getRawValue(), 2.0f);
    processor->parameterChanged(juce::String("Gain"), -1.0f);
    EXPECT_EQ(model(Gain).getRawValue(), 0.0f);
    EXPECT_EQ(editor.calls.size(), 5u);
    processor->detachEditor();
}

TEST_F(ParameterRoadTest, OneGestureIsOneUndoStep)
{
    ASSERT_FALSE(history().canUndo());
    for (float target : {0.5f, 1.5f})
    {
        history().beginNewStep(); // as a control does at the press
        // Steps of 0.125 are exact in binary, so v meets the target; steps of 0.1 could miss it
        // and never end. The first pass sets 1.0, 0.875, 0.75, 0.625 and then 0.5, the second
        // climbs from 1.0 to 1.5.
        for (float v = 1.0f; v != target; v += (target > 1.0f ? 0.125f : -0.125f))
            set(host(Gain), v);
        set(host(Gain), target);
    }
    // Ten host changes, five for each target, end up in two steps.
    EXPECT_EQ(history().getStepCount(), 2);

    processor->undo();
    // Undo returns to the value before the whole step, 0.5, not to 1.375, the last stop on the
    // way.
    EXPECT_FLOAT_EQ(model(Gain).getRawValue(), 0.5f);
    EXPECT_FLOAT_EQ(plain(host(Gain)), 0.5f);
    processor->undo();
    EXPECT_FLOAT_EQ(model(Gain).getRawValue(), 1.0f);
    EXPECT_FLOAT_EQ(plain(host(Gain)), 1.0f);
    processor->redo();
    processor->redo();
    EXPECT_FLOAT_EQ(model(Gain).getRawValue(), 1.5f);
    EXPECT_FLOAT_EQ(plain(host(Gain)), 1.5f);
}

TEST_F(ParameterRoadTest, UndoAndRedoWithNothingToDoTellNobody)
{
    RecordingEditor editor;
    processor->attachEditor(&editor);
    HostEar gain(host(Gain));
    model(Gain).setValue(0.5f); // the model alone: only a state report would bring the host along
    // Leaves nothing to undo, whatever setValue() may have recorded.
    history().clear();

    processor->undo();
    processor->redo();
    EXPECT_EQ(gain.changes, 0);
    EXPECT_TRUE(editor.calls.empty());
    // The host still says 1.0 while the model holds 0.5; a state report would have closed that
    // gap.
    EXPECT_FLOAT_EQ(plain(host(Gain)), 1.0f);
    processor->detachEditor();
}

TEST_F(ParameterRoadTest, ARelationshipMovesTheOtherHostValueExactlyOnce)
{
    linkGainAndInternal();
    HostEar gain(host(Gain));
    HostEar internal(host(Internal));

    set(host(Gain), 0.5f);
    EXPECT_FLOAT_EQ(model(Internal).getRawValue(), 0.5f);
    EXPECT_FLOAT_EQ(plain(host(Internal)), 0.5f);
    EXPECT_EQ(internal.changes, 1);
    EXPECT_EQ(gain.changes, 1); // Internal's echo finds Gain already there

    // The same value again, or one a rounding step away, sends nothing to the host.
    processor->setParameterValue(Internal, 0.5f);
    // The next float above 0.5 is about 0.00000006 higher, so an exact comparison of the plain
    // values would count a change here.
    processor->setParameterValue(Internal, std::nextafter(0.5f, 1.0f));
    EXPECT_EQ(internal.changes, 1);
    processor->setParameterValue(Internal, 0.25f);
    EXPECT_EQ(internal.changes, 2);
    EXPECT_FLOAT_EQ(model(Internal).getRawValue(), 0.25f);
}

TEST_F(ParameterRoadTest, AfterAStateReportEveryHostValueIsTheModels)
{
    // A relationship that would drag Internal along with Gain while the host catches up: during the
    // report, host sync is off, so Internal keeps its own model value.
    linkGainAndInternal();
    HostEar internal(host(Internal));
    // Setting the models directly leaves the hosts behind, so the report has something to bring up
    // to date.
    model(Gain).setValue(0.25f);
    model(Mode).setValue(2.0f);
    model(Enabled).setValue(0.0f);
    model(Internal).setValue(0.75f);
    pageModel().setValue(1.0f);

    processor->getCore().onStateLoaded(false, false);
    expectHostsFollowTheModel("after the report");
    EXPECT_FLOAT_EQ(model(Internal).getRawValue(), 0.75f);
    // One change, straight to 0.75: a relationship run could have pulled Internal to Gain's 0.25
    // as well.
    EXPECT_EQ(internal.changes, 1);

    // Host sync is back on afterwards.
    set(host(Gain), 0.5f);
    EXPECT_FLOAT_EQ(plain(host(Internal)), 0.5f);
}

TEST_F(ParameterRoadTest, APageTurnReachesTheModelAndTheEditorButNoUndoStepOrRelationship)
{
    // The page selector's system index 0 is also Gain's parameter index: a relationship run for the page
    // turn would move Internal.
    linkGainAndInternal();
    RecordingEditor editor;
    processor->attachEditor(&editor);

    set(pageSelector(), 1.0f);
    EXPECT_EQ(pageModel().getRawValue(), 1.0f);
    EXPECT_EQ(editor.calls, std::vector<std::string>{"parameter 0 1.000000 no history"});
    EXPECT_FALSE(history().canUndo());
    // 0.25 is Internal's untouched starting value. A relationship run would have brought in 1.0,
    // the value of both Gain and the page selector.
    EXPECT_FLOAT_EQ(model(Internal).getRawValue(), 0.25f);
    EXPECT_FLOAT_EQ(model(Gain).getRawValue(), 1.0f);
    processor->detachEditor();
}

TEST(ParameterRoad, AnAttachedEditorHearsListsAndVisualisationsAndADetachedOneNothing)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    VeltoProcessor processor(foldersBelow(folder.path().string()));
    processor.prepareToPlay(48000.0, 512);
    auto* order = processor.getCore().getParameterList()->stringArrayParameters.at(0);
    ASSERT_EQ(order->index, Nullable<unsigned long>(FeedbackEffects));
    auto& gateSwitch = *processor.getParameterTrees().audioParameters.at(FeedbackGateState).audioParameter;

    juce::AudioBuffer<float> noise(2, 512);
    juce::MidiBuffer midi;
    juce::Random random(3);
    // Eight blocks of 512 samples, the size announced in prepareToPlay(). The buffer is filled
    // anew each time because processBlock() writes its output over the input.
    auto run = [&]
    {
        for (int block = 0; block < 8; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    noise.setSample(c, i, random.nextFloat() - 0.5f);
            processor.processBlock(noise, midi);
        }
    };

    FullRecordingEditor editor;
    processor.attachEditor(&editor);
    order->setValues({order->allValues.at(2), order->allValues.at(0)}); // gate, distortion
    gateSwitch.setValueNotifyingHost(1.0f);
    run();
    // The list's five positions, the empty ones as the null value.
    EXPECT_EQ(editor.calls.at(0), "list " + std::to_string(FeedbackEffects) +
                                      " FeedbackGate FeedbackDistortion - None - - None - - None -");
    // operator[] adds a zero for an index never seen, so a silent visualiser fails the comparison
    // and does not throw.
    EXPECT_GT(editor.visualised[FeedbackGateVisualizer], 0);

    processor.detachEditor();
    // Taken after the detach: a further list change and more audio, which both reached the editor
    // earlier, must now leave these two untouched.
    const auto heard = editor.calls.size();
    const auto shown = editor.visualised;
    order->setValues({order->allValues.at(2)});
    run();
    EXPECT_EQ(editor.calls.size(), heard);
    EXPECT_EQ(editor.visualised, shown);
}
