#include "plugin/support/ProcessorFixture.h"

#include "HangCheck.h"
#include "SeparateMessageThread.h"
#include "LoopbackHttpServer.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "plugin/LatestVersionRequester.h"
#include "plugin/model/Preset.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

using namespace Korvel;
using namespace Korvel::Test;
using AudioChannelSet = juce::AudioChannelSet;

namespace
{
class PluginProcessorTest : public ::testing::Test
{
protected:
    std::unique_ptr<FixtureProcessor> make(PluginProperties properties = fixtureProperties())
    {
        return std::make_unique<FixtureProcessor>(foldersBelow(folder.path().string()), properties);
    }

    static juce::RangedAudioParameter* host(FixtureProcessor& p, FixtureParameter index)
    {
        return p.getParameterTrees().audioParameters.at(index).audioParameter;
    }

    static float model(FixtureProcessor& p, FixtureParameter index)
    {
        return p.getCore().getParameterAt(index)->getRawValue();
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
};

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : name(name)
    {
        if (const char* old = std::getenv(name)) previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

TEST_F(PluginProcessorTest, AnswersTheHostsFixedQuestions)
{
    auto p = make();
    EXPECT_EQ(p->getName(), "KORVEL Velto");
    EXPECT_EQ(p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_FALSE(p->isMidiEffect());
    EXPECT_FALSE(p->supportsMPE());
    EXPECT_TRUE(p->hasEditor());
    EXPECT_TRUE(p->useOpenGLRendering());
    EXPECT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getCurrentProgram(), 0);
    for (int index : {-1, 0, 1, 7, 100000})
        EXPECT_EQ(p->getProgramName(index), "None") << index;
    p->setCurrentProgram(3);
    p->changeProgramName(0, "Other");
    EXPECT_EQ(p->getCurrentProgram(), 0);
    EXPECT_EQ(p->getProgramName(0), "None");

    // A product with MIDI input says it supports polyphonic expression.
    EXPECT_TRUE(make(fixtureProperties(true))->supportsMPE());
}

TEST_F(PluginProcessorTest, BusesComeFromTheCoresDescription)
{
    auto p = make();
    ASSERT_EQ(p->getBusCount(true), 1);
    ASSERT_EQ(p->getBusCount(false), 1);
    EXPECT_EQ(p->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p->getBus(true, 0)->getCurrentLayout(), AudioChannelSet::stereo());
    EXPECT_EQ(p->getBus(false, 0)->getCurrentLayout(), AudioChannelSet::stereo());
    EXPECT_TRUE(p->getBus(true, 0)->isEnabled());

    // The core has one bus array per host bus, sized to the output's channels.
    auto& core = p->getCore();
    ASSERT_EQ(core.inputBuses.size(), 1u);
    ASSERT_EQ(core.outputBuses.size(), 1u);
    EXPECT_EQ(core.inputBuses[0].count, 2u);
    EXPECT_EQ(core.outputBuses[0].count, 2u);
    EXPECT_EQ(core.getListener(), p.get());
}

TEST_F(PluginProcessorTest, AcceptsOnlyMatchingMonoOrStereo)
{
    struct Case
    {
        const char* name;
        AudioChannelSet input;
        AudioChannelSet output;
        bool accepted;
    };
    const Case cases[] = {
        {"mono to mono", AudioChannelSet::mono(), AudioChannelSet::mono(), true},
        {"stereo to stereo", AudioChannelSet::stereo(), AudioChannelSet::stereo(), true},
        {"mono to stereo", AudioChannelSet::mono(), AudioChannelSet::stereo(), false},
        {"stereo to mono", AudioChannelSet::stereo(), AudioChannelSet::mono(), false},
        {"quad", AudioChannelSet::quadraphonic(), AudioChannelSet::quadraphonic(), false},
        {"5.1", AudioChannelSet::create5point1(), AudioChannelSet::create5point1(), false},
        {"7.1.4", AudioChannelSet::create7point1point4(), AudioChannelSet::create7point1point4(), false},
        {"no input", AudioChannelSet::disabled(), AudioChannelSet::stereo(), false},
    };
    auto p = make();
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(p->checkBusesLayoutSupported(layout), c.accepted) << c.name;
    }

    // A bus the core does not describe is refused.
    juce::AudioProcessor::BusesLayout extra;
    extra.inputBuses.add(AudioChannelSet::stereo());
    extra.inputBuses.add(AudioChannelSet::stereo());
    extra.outputBuses.add(AudioChannelSet::stereo());
    EXPECT_FALSE(p->checkBusesLayoutSupported(extra));
}

TEST_F(PluginProcessorTest, ChannelLayoutsMapToTheirChannelSets)
{
    using DSP::PluginProcessor;
    const std::pair<int, AudioChannelSet> table[] = {
        {0, AudioChannelSet::mono()},
        {1, AudioChannelSet::stereo()},
        {2, AudioChannelSet::quadraphonic()},
        {3, AudioChannelSet::create5point0()},
        {4, AudioChannelSet::create5point1()},
        {5, AudioChannelSet::create6point0()},
        {6, AudioChannelSet::create7point0()},
        {7, AudioChannelSet::create7point1()},
        {8, AudioChannelSet::create7point1point2()},
        {9, AudioChannelSet::create7point0point4()},
        {10, AudioChannelSet::create7point1point4()},
        {11, AudioChannelSet::mono()},
        {-1, AudioChannelSet::mono()},
    };
    for (const auto& [value, set] : table)
        EXPECT_EQ(PluginProcessor::getChannelSet(static_cast<ChannelLayout>(value)), set) << value;
}

TEST_F(PluginProcessorTest, ConstructionBuildsTheTreesAndThePageSelector)
{
    auto p = make();
    auto& trees = p->getParameterTrees();
    EXPECT_NE(trees.exposedParameters->getParameter("Gain"), nullptr);
    EXPECT_NE(trees.exposedParameters->getParameter("Mode"), nullptr);
    EXPECT_NE(trees.exposedParameters->getParameter("Enabled"), nullptr);
    EXPECT_EQ(trees.exposedParameters->getParameter("Internal"), nullptr);
    EXPECT_NE(trees.hiddenParameters->getParameter("Internal"), nullptr);
    EXPECT_NE(trees.systemParameters->getParameter("PageSelector0"), nullptr);
    // Only the exposed ones are the host's.
    EXPECT_EQ(p->getParameters().size(), 3);
}

TEST_F(PluginProcessorTest, FirstPrepareBringsTheHostsValuesInAndLeavesNoUndoStep)
{
    auto p = make();
    // As a host restoring a project does: set quietly, and one value with notification.
    auto* gain = host(*p, Gain);
    gain->setValue(gain->convertTo0to1(1.5f));
    auto* mode = host(*p, Mode);
    mode->setValueNotifyingHost(mode->convertTo0to1(2.0f));
    ASSERT_EQ(model(*p, Gain), 1.0f);
    ASSERT_TRUE(p->getCore().getHistoryManager()->canUndo());

    p->prepareToPlay(48000.0, 512);
    EXPECT_FLOAT_EQ(model(*p, Gain), 1.5f);
    EXPECT_EQ(model(*p, Mode), 2.0f);
    EXPECT_FALSE(p->getCore().getHistoryManager()->canUndo());
    EXPECT_EQ(p->getCore().getSampleRate(), 48000.0f);
}

TEST_F(PluginProcessorTest, LaterPrepareKeepsValuesAndUndoSteps)
{
    auto p = make();
    p->prepareToPlay(44100.0, 512);
    auto* gain = host(*p, Gain);
    gain->setValueNotifyingHost(gain->convertTo0to1(0.5f));
    ASSERT_FLOAT_EQ(model(*p, Gain), 0.5f);
    ASSERT_TRUE(p->getCore().getHistoryManager()->canUndo());

    // A host that moved the value quietly in between does not reach the model on a later preparation.
    gain->setValue(gain->convertTo0to1(1.75f));
    p->prepareToPlay(96000.0, 1024);
    EXPECT_FLOAT_EQ(model(*p, Gain), 0.5f);
    EXPECT_TRUE(p->getCore().getHistoryManager()->canUndo());
    EXPECT_EQ(p->getCore().getSampleRate(), 96000.0f);
}

TEST_F(PluginProcessorTest, MissingPresetFoldersLeaveOnlyTheDefaultPreset)
{
    auto p = std::make_unique<FixtureProcessor>(foldersBelow((folder.path() / "missing").string()));
    const auto* presets = p->getCore().getPresetManager();
    ASSERT_EQ(presets->presets.size(), 1u);
    EXPECT_EQ(presets->presets[0]->name, "Default");
    EXPECT_EQ(presets->directoryManager, &p->getPresetScanner());
}

TEST_F(PluginProcessorTest, ConstructionScansPresetsAndFavourites)
{
    std::filesystem::path userFolder;
    std::string favouritesFile;
    {
        auto first = make();
        userFolder = first->getPresetScanner().getDirectoryForPresetType(DSP::Preset::User);
        favouritesFile = first->getPresetScanner().getUserPersistentFilePath();
    }
    ASSERT_FALSE(userFolder.empty());
    ASSERT_FALSE(favouritesFile.empty());
    std::filesystem::create_directories(userFolder / "Bank");
    std::ofstream(userFolder / "Bank" / "Beta.fxt") << "{}";
    std::ofstream(userFolder / "Alpha.fxt") << "{}";
    std::ofstream(favouritesFile)
        << R"({"Favorites": [{"Name": "Beta", "Type": 2, "Path": "Bank/Beta.fxt"}]})";

    auto p = make();
    const auto* presets = p->getCore().getPresetManager();
    std::vector<std::string> names;
    std::vector<bool> favourites;
    for (const auto* preset : presets->presets)
    {
        names.push_back(preset->name);
        favourites.push_back(preset->favorite);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Default", "Alpha", "Beta"}));
    EXPECT_EQ(favourites, (std::vector<bool>{false, false, true}));
}

TEST_F(PluginProcessorTest, VersionNoticeReachesEditorsAttachedBeforeOrAfter)
{
    auto p = make();
    RecordingEditor before;
    p->attachEditor(&before);
    EXPECT_TRUE(p->getCore().getHasUI());

    p->onNewVersionAvailable("1.2.8", "1.3.0");
    EXPECT_EQ(before.calls, std::vector<std::string>{"version 1.2.8 1.3.0"});
    p->detachEditor();
    EXPECT_FALSE(p->getCore().getHasUI());
    EXPECT_EQ(p->getListener(), nullptr);

    // Replayed on every later attach; a detached editor hears nothing more.
    for (int opening = 0; opening < 2; ++opening)
    {
        RecordingEditor later;
        p->attachEditor(&later);
        EXPECT_EQ(later.calls, std::vector<std::string>{"version 1.2.8 1.3.0"}) << opening;
        p->detachEditor();
    }
    EXPECT_EQ(before.calls.size(), 1u);
}

TEST_F(PluginProcessorTest, DestroyingWhileTheUpdateCheckWaitsReturnsPromptly)
{
    LoopbackHttpServer::clearProxyVariables();
    LoopbackHttpServer silent({200, "", false});
    ScopedEnvironment endpoint(LatestVersionRequester::endPointVariable, silent.url());

    auto p = make();
    ASSERT_TRUE(silent.waitForConnections(1, kHangBound));
    RecordingEditor editor;
    p->attachEditor(&editor);

    const auto start = std::chrono::steady_clock::now();
    p->detachEditor();
    p.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBeforeTheRequestTimesOut);
    EXPECT_TRUE(editor.calls.empty());
}

// Hosts delete instances on a thread of their own while the plug-in's message thread runs timers, the
// host trees' flush among them: a tree freed under that callback crashed one LV2 session in four in
// the host tests. Deleting waits for a busy message thread; instances made and deleted while the
// timers fire come and go cleanly.
TEST(PluginProcessorLifetime, DeletingOffTheMessageThreadWaitsUntilNoCallbackRuns)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    SeparateMessageThread messageThread;
    for (int round = 0; round < 3; ++round)
    {
        auto processor = std::make_unique<FixtureProcessor>(foldersBelow(folder.path().string()));
        processor->prepareToPlay(48000.0, 512);
        std::atomic<bool> callbackEnded{false};
        messageThread.startBusy(
            [&callbackEnded]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                callbackEnded = true;
            });
        processor.reset();
        EXPECT_TRUE(callbackEnded.load()) << "round " << round;
    }

    juce::Random random(11);
    for (int i = 0; i < 40; ++i)
    {
        FixtureProcessor processor(foldersBelow(folder.path().string()));
        processor.prepareToPlay(48000.0, 512);
        auto* gain = processor.getParameterTrees().audioParameters.at(Gain).audioParameter;
        gain->setValueNotifyingHost(random.nextFloat());
        std::this_thread::sleep_for(std::chrono::milliseconds(random.nextInt(120)));
    }
}
