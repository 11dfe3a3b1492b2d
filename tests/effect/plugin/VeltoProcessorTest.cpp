#include "effect/plugin/VeltoProcessor.h"
#include "plugin/shell/HangCheck.h"
#include "plugin/support/ProcessorFixture.h"
#include "dsp/framework/HeadlessHost.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/modulation/ModulationNode.h"
#include "effect/engine/VeltoDSPCore.h"
#include "effect/engine/VeltoParamEnum.h"
#include "effect/design/VeltoDesign.h"
#include "dsp/framework/ChoiceParameter.h"
#include "plugin/HostParameterTrees.h"
#include "plugin/LatestVersionRequester.h"
#include "plugin/model/ModulatableParameter.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/TemporaryFolder.h"
#include "support/AllocationGuard.h"
#if defined(__linux__)
#include "support/ResidentPages.h"
#endif

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
DSP::ResourcesManager foldersBelow(const std::filesystem::path& root)
{
    DSP::ResourcesManager::Bases bases;
    bases.documents = root / "documents";
    bases.factory = root / "factory";
    bases.userData = root / "userData";
    return DSP::ResourcesManager(bases);
}
// Settings that put the whole road to work: input gain, a short free delay with strong feedback, the
// mix, and two effects of the chain (nothing that draws random numbers).
const std::pair<VeltoParamEnum, float> kSettings[] = {
    {InputGain, 3.0f},
    {SyncMode, 0.0f},
    {FreeTime, 20.0f},
    {Feedback, 0.8f},
    {DryWet, 0.6f},
    {DistortionState, 1.0f},
    {DistortionAmount, 0.5f},
    {FeedbackDelayState, 1.0f},
    {FeedbackDelaySyncMode, 0.0f},
    {FeedbackDelayFreeTime, 7.0f},
};

void setEffectOrder(Korvel::DSP::DSPCore& core)
{
    auto* order = dynamic_cast<DSP::StringArrayParameter*>(
        core.getParameterList()->ownedParameters.at(FeedbackEffects).get());
    order->setValues({order->allValues.at(0), order->allValues.at(7)}); // distortion, delay
}

// The product set up as a host would (host parameters, then the effect order), with an impulse on both
// channels run through in host blocks of `blockSize`.
struct Hosted
{
    Hosted(int blockSize, const DSP::ResourcesManager& folders) : processor(folders)
    {
        processor.prepareToPlay(48000.0, blockSize);
        for (const auto& [index, value] : kSettings)
        {
            auto* host = processor.getParameterTrees().audioParameters.at(index).audioParameter;
            host->setValueNotifyingHost(host->convertTo0to1(value));
        }
        setEffectOrder(processor.getCore());
    }

    juce::AudioBuffer<float> impulseResponse(int blockSize, int length)
    {
        juce::AudioBuffer<float> audio(2, length);
        audio.clear();
        audio.setSample(0, 0, 1.0f);
        audio.setSample(1, 0, 1.0f);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start, blockSize);
            processor.processBlock(block, midi);
        }
        return audio;
    }

    VeltoProcessor processor;
};

// The engine without a plug-in host, holding exactly the model values of `hosted` (a host keeps values
// normalised, so a value such as 10000 Hz comes back a rounding step away), in host blocks of `blockSize`.
std::vector<std::vector<float>> headlessImpulseResponse(Hosted& hosted, int blockSize, int length)
{
    VeltoDSPCore core;
    DSP::HeadlessHost headless(core, 2);
    headless.prepare(48000.0f);
    for (auto* p : hosted.processor.getCore().getParameterList()->hostParameters)
        headless.setParameter(*p->index, p->getRawValue());
    setEffectOrder(core);

    std::vector<std::vector<float>> audio(2, std::vector<float>(static_cast<std::size_t>(length), 0.0f));
    audio[0][0] = audio[1][0] = 1.0f;
    for (int start = 0; start < length; start += blockSize)
    {
        float* channels[] = {audio[0].data() + start, audio[1].data() + start};
        headless.process(channels, static_cast<unsigned long>(blockSize));
    }
    return audio;
}
} // namespace

TEST(VeltoProcessor, ImpulseResponseEqualsTheHeadlessEnginesAtTheSameBlockSize)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    constexpr int kLength = 3 * 8192;

    for (int blockSize : {512, 4096, 8192})
    {
        Hosted hosted(blockSize, foldersBelow(folder.path()));
        const auto expected = headlessImpulseResponse(hosted, blockSize, kLength);
        const auto output = hosted.impulseResponse(blockSize, kLength);
        double energy = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kLength; ++i)
            {
                ASSERT_EQ(output.getSample(c, i), expected[c][i])
                    << blockSize << " channel " << c << " sample " << i;
                energy += std::abs(expected[c][i]);
            }
        EXPECT_GT(energy, 1.0) << "the settings make sound";
    }

    // One block of 8192 samples is two of 4096.
    const auto whole = Hosted(8192, foldersBelow(folder.path())).impulseResponse(8192, kLength);
    const auto halves = Hosted(4096, foldersBelow(folder.path())).impulseResponse(4096, kLength);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kLength; ++i)
            ASSERT_EQ(whole.getSample(c, i), halves.getSample(c, i)) << "channel " << c << " sample " << i;
}

TEST(VeltoProcessor, IsTheProductForHosts)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::unique_ptr<juce::AudioProcessor> plugin(createPluginFilter());
    ASSERT_NE(dynamic_cast<VeltoProcessor*>(plugin.get()), nullptr);
    EXPECT_EQ(plugin->getName(), "KORVEL Velto");
    EXPECT_TRUE(static_cast<VeltoProcessor*>(plugin.get())->useOpenGLRendering());
}

TEST(VeltoProcessor, MissingPresetFoldersLeaveOnlyTheDefaultPreset)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    VeltoProcessor processor(foldersBelow(folder.path() / "missing"));
    const auto* presets = processor.getCore().getPresetManager();
    ASSERT_EQ(presets->presets.size(), 1u);
    EXPECT_EQ(presets->presets[0]->name, "Default");
}

#if defined(__linux__)
// The long stores are written at prepare, not at construction (each init makes them anew, so what the
// constructor wrote was written again). A store switched on by a restored state before the prepare is
// backed with the rest.
TEST(VeltoProcessor, StoresAreBackedAtPrepareNotAtConstruction)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    juce::MemoryBlock state;
    {
        VeltoProcessor source(foldersBelow(folder.path()));
        auto& core = source.getCore();
        core.handleParameterChange(*core.getParameterAt(PingPongState), 1.0f);
        source.getStateInformation(state);
    }

    VeltoProcessor processor(foldersBelow(folder.path()));
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    auto& core = static_cast<VeltoDSPCore&>(processor.getCore());
    ASSERT_EQ(core.getParameterAt(PingPongState)->getRawValue(), 1.0f);
    const auto& lines = core.delay->getLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines)
        EXPECT_EQ(residentPages(line->writes), 0u);

    for (const double rate : {48000.0, 96000.0})
    {
        // A new rate makes the stores anew: they are backed again before the first block.
        processor.prepareToPlay(rate, 512);
        EXPECT_TRUE(allResident(lines[0]->writes)) << rate;
        EXPECT_TRUE(allResident(lines[1]->writes)) << rate;
    }
}
#endif

// The design waits for an editor, and the page selectors come from records worked out once per process:
// every instance, the first (which numbers a design of its own) and a later one (which takes the records),
// has a selector per container of two or more pages over that container's titles, and its design, made
// when asked for, carries the same numbers.
TEST(VeltoProcessor, EveryInstanceHasThePageSelectorsOfItsDesign)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    VeltoDesign reference;
    const auto records = DSP::HostParameterTrees::numberPageContainers(reference);
    std::size_t selectors = 0;
    for (const auto& [number, titles] : records)
        selectors += number.has_value() && titles.size() >= 2;
    ASSERT_GT(selectors, 0u);

    for (int instance = 0; instance < 2; ++instance)
    {
        SCOPED_TRACE(instance);
        VeltoProcessor processor(foldersBelow(folder.path()));
        const auto& system = processor.getParameterTrees().systemAudioParameters;
        for (const auto& [number, titles] : records)
        {
            if (!number.has_value() || titles.size() < 2) continue;
            ASSERT_LT(*number, system.size());
            const auto* selector = dynamic_cast<const DSP::ChoiceParameter*>(system[*number].parameter);
            ASSERT_NE(selector, nullptr) << *number;
            EXPECT_EQ(selector->ID, "PageSelector" + std::to_string(*number));
            EXPECT_EQ(selector->choices, titles);
            EXPECT_NE(system[*number].audioParameter, nullptr);
        }
        auto& design = processor.getDesign();
        EXPECT_EQ(design.pageContainerCount, reference.pageContainerCount);
        EXPECT_EQ(&processor.getDesign(), &design);
    }
}

// A hundred instances in a row, each made, prepared, run for a block and destroyed. No instance
// waits for anything (the update check asks nobody). How fast they come is velto_bench_lifecycle's.
TEST(VeltoProcessor, HundredInstancesComeAndGoWithoutHanging)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    // Set but empty: no request leaves the machine, whatever the build or the environment names.
    std::optional<std::string> previous;
    if (const char* old = std::getenv(LatestVersionRequester::endPointVariable)) previous = old;
    setenv(LatestVersionRequester::endPointVariable, "", 1);

    const auto folders = foldersBelow(folder.path());
    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 100; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            VeltoProcessor processor(folders);
            processor.prepareToPlay(48000.0, 512);
            juce::AudioBuffer<float> buffer(2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock(buffer, midi);
        }
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    if (previous)
        setenv(LatestVersionRequester::endPointVariable, previous->c_str(), 1);
    else
        unsetenv(LatestVersionRequester::endPointVariable);

    EXPECT_LT(slowest, kHangBound);
}

// The product through the whole audio road: the host's MIDI and play head, five effects in the loop, an
// LFO synced to the host's tempo modulating the mix, and blocks longer than the core's scratch buffers.
TEST(VeltoProcessor, SteadyProcessingAllocatesNothing)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    juce::MidiBuffer midi;
    for (int i = 0; i < 40; ++i)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + i, 0.5f), i * 100);
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm(133.0);
            info.setTimeSignature(TimeSignature{5, 4});
            info.setIsPlaying(true);
            info.setPpqPosition(12.0);
            return info;
        }
    } playHead;

    for (int blockSize : {64, 512, 8192})
    {
        Hosted hosted(blockSize, foldersBelow(folder.path()));
        auto& processor = hosted.processor;
        auto* order = dynamic_cast<DSP::StringArrayParameter*>(
            processor.getCore().getParameterList()->ownedParameters.at(FeedbackEffects).get());
        // Distortion (with the settings), pitch shifter, delay, gate, low pass.
        order->setValues({order->allValues.at(0), order->allValues.at(5), order->allValues.at(7),
                          order->allValues.at(2), order->allValues.at(10)});
        auto& list = *processor.getCore().getParameterList();
        const float toDryWet =
            dynamic_cast<DSP::Parameter&>(*list.ownedParameters.at(Lfo1Destination1)).valueFromStringFunction("DryWet");
        for (const auto& [index, value] :
             {std::pair{PitchShifterState, 1.0f}, {FeedbackGateState, 1.0f}, {LowPassState, 1.0f},
              {Lfo1SyncMode, 1.0f}, {Lfo1Amount1, 0.5f}, {Lfo1Destination1, toDryWet}})
        {
            auto* host = processor.getParameterTrees().audioParameters.at(index).audioParameter;
            host->setValueNotifyingHost(host->convertTo0to1(value));
        }
        processor.setPlayHead(&playHead);
        juce::AudioBuffer<float> buffer(2, blockSize);
        buffer.clear();
        for (int warmUp = 0; warmUp < 8; ++warmUp)
            processor.processBlock(buffer, midi);
        AllocationGuard guard;
        for (int block = 0; block < 8; ++block)
            processor.processBlock(buffer, midi);
        EXPECT_EQ(guard.count(), 0u) << blockSize;
        processor.setPlayHead(nullptr);
    }
}

// The guard over the very first block after each thing that sets the engine up again, with no block to
// warm up in between: the first prepare, a new rate, a new block size, a state load, a randomise, a
// preset file's load and the default preset's (each asks for a clear of the whole tree, which runs at the
// start of the next block); then a host block longer than it prepared for, and one with more MIDI events
// than the processor keeps room for.
TEST(VeltoProcessor, NoBlockAllocatesFromTheFirstOn)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    VeltoProcessor processor(foldersBelow(folder.path()));
    juce::Random random(9);
    juce::MidiBuffer noMidi;
    auto firstBlock = [&](int size, const juce::MidiBuffer& midi, const char* after)
    {
        juce::AudioBuffer<float> buffer(2, size);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
                buffer.setSample(c, i, random.nextFloat() - 0.5f);
        juce::MidiBuffer events(midi);
        {
            AllocationGuard guard;
            processor.processBlock(buffer, events);
            EXPECT_EQ(guard.count(), 0u) << "the first block after " << after;
        }
    };

    processor.prepareToPlay(48000.0, 512);
    firstBlock(512, noMidi, "the first prepare");
    processor.prepareToPlay(96000.0, 512);
    firstBlock(512, noMidi, "a new rate");
    processor.prepareToPlay(96000.0, 2048);
    firstBlock(2048, noMidi, "a new block size");

    // A user preset of the values before the randomise, so that loading it changes them back.
    auto& presets = *processor.getCore().getPresetManager();
    auto& scanner = processor.getPresetScanner();
    const auto userFolder = scanner.getDirectoryForPresetType(DSP::Preset::User);
    std::filesystem::create_directories(userFolder);
    ASSERT_TRUE(DSP::PresetManager::saveJsonToPath(presets.getPresetJson(),
                                                   (userFolder / ("Before." + presets.getExtension())).string()));
    presets.clearUserPresets();
    scanner.scanPresets(DSP::Preset::User);
    presets.sortPresets();
    DSP::Preset* before = nullptr;
    for (auto* preset : presets.presets)
        if (preset->name == "Before") before = preset;
    ASSERT_NE(before, nullptr);

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    firstBlock(2048, noMidi, "a state load");
    processor.randomize();
    firstBlock(2048, noMidi, "a randomise");
    presets.selectAndLoadPreset(before, true);
    firstBlock(2048, noMidi, "a preset's load");
    presets.loadDefaultPreset();
    firstBlock(2048, noMidi, "the default preset's load");

    firstBlock(17 * 4096, noMidi, "a block longer than prepared for");
    juce::MidiBuffer crowded;
    for (int i = 0; i < 3 * static_cast<int>(DSP::PluginProcessor::kReservedMidiEvents); ++i)
        crowded.addEvent(juce::MidiMessage::controllerEvent(1, 7, i % 128), i % 2048);
    firstBlock(2048, crowded, "more MIDI events than reserved");
    RecordingEditor editor;
    processor.attachEditor(&editor);
    firstBlock(2048, noMidi, "an editor attached");
    processor.detachEditor();
}

// Host automation of every exposed parameter, of every kind, on the audio thread between blocks as a host
// delivers it: nothing allocates and no undo step is made (at 100 Feedback changes the history used to
// make 201 allocations, a destination 252 for ten). A modulation node's new destination takes over once
// the message thread has routed it; the routing in force runs until then.
TEST(VeltoProcessor, AutomationOfEveryParameterKindOnTheAudioThreadAllocatesNothing)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    VeltoProcessor processor(foldersBelow(folder.path()));
    processor.prepareToPlay(48000.0, 512);
    auto& core = static_cast<VeltoDSPCore&>(processor.getCore());
    const int steps = core.getHistoryManager()->getStepCount();
    auto& destination = *processor.getParameterTrees().audioParameters.at(Lfo1Destination1).audioParameter;
    const float toDryWet = dynamic_cast<DSP::Parameter&>(*core.getParameterList()->ownedParameters.at(Lfo1Destination1))
                               .valueFromStringFunction("DryWet");

    std::set<std::string> kinds;
    for (auto* host : processor.getParameters())
        if (auto* linked = dynamic_cast<DSP::ModulatableParameter*>(host); linked && linked->modelParameter)
            kinds.insert(typeid(*linked->modelParameter).name());
    EXPECT_GE(kinds.size(), 5u); // float, bool, choice, whole number, destination, source

    std::size_t allocations = 0;
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            juce::Random random(5);
            AllocationGuard guard;
            for (int round = 0; round < 2; ++round)
                for (auto* host : processor.getParameters())
                {
                    host->setValueNotifyingHost(random.nextFloat());
                    processor.processBlock(buffer, midi);
                }
            destination.setValueNotifyingHost(destination.convertTo0to1(toDryWet));
            processor.processBlock(buffer, midi);
            allocations = guard.count();
        });
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(core.getHistoryManager()->getStepCount(), steps);

    auto* node = core.lfo1Nodes[0].get();
    EXPECT_EQ(core.getParameterAt(Lfo1Destination1)->getRawValue(), toDryWet);
    EXPECT_TRUE(node->getDestination() == nullptr || node->getDestination()->ID != "DryWet");
    processor.applyDeferredChanges();
    ASSERT_NE(node->getDestination(), nullptr);
    EXPECT_EQ(node->getDestination()->ID, "DryWet");
}

namespace
{
// Silent host blocks of 512 samples.
void silentBlocks(VeltoProcessor& processor, int count)
{
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < count; ++block)
    {
        buffer.clear();
        processor.processBlock(buffer, midi);
    }
}

// Hands `value` to the processor as the host parameter's tree does, from the message thread or from
// another thread (the real-time road).
void handBack(VeltoProcessor& processor, const juce::RangedAudioParameter& host, float value, bool realTime)
{
    if (!realTime)
    {
        processor.parameterChanged(host.paramID, value);
        return;
    }
    std::thread audio([&] { processor.parameterChanged(host.paramID, value); });
    audio.join();
}

float trip(const juce::RangedAudioParameter& host, float value)
{
    return host.convertFrom0to1(host.convertTo0to1(value));
}
} // namespace

// The first prepare reads every host value back through the host's normalised terms, which moved the
// frequencies of logarithmic ranges (10000 Hz to 9999.995) and ramped them for a block or two after it.
TEST(VeltoProcessor, TheFirstPrepareLeavesEveryModelValueAsItWasToTheBit)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    VeltoProcessor processor(foldersBelow(folder.path()));
    auto& list = *processor.getCore().getParameterList();
    std::vector<float> before;
    for (auto* p : list.parameters)
        before.push_back(p->getRawValue());
    processor.prepareToPlay(48000.0, 512);
    int moved = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (std::bit_cast<std::uint32_t>(list.parameters[i]->getRawValue()) !=
            std::bit_cast<std::uint32_t>(before[i]))
            ADD_FAILURE() << list.parameters[i]->ID << ": " << before[i] << " -> "
                          << list.parameters[i]->getRawValue() << " (" << ++moved << ")";
}

// A host value that is the model's own carried through the host's normalised terms (once: a value read
// back; twice: a value we told the host, echoed) is no change on either road: the model keeps its value to
// the bit and nothing ramps. A real change, however small, reaches the model, ramps and arrives.
TEST(VeltoProcessor, AHostValueThatIsOursCarriedBackStartsNoRampARealChangeDoes)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    VeltoProcessor processor(foldersBelow(folder.path()));
    processor.prepareToPlay(48000.0, 512);
    auto& core = processor.getCore();
    silentBlocks(processor, 4); // a fresh instance's ramps end
    ASSERT_TRUE(core.valuesAreSettled());

    int cases = 0;
    for (const auto& record : processor.getParameterTrees().audioParameters)
    {
        auto* host = record.audioParameter;
        auto* model = dynamic_cast<DSP::Parameter*>(record.parameter);
        if (host == nullptr || model == nullptr || model->valueType != DSP::ParameterValueType::Continuous)
            continue;
        const float ours = model->getRawValue();
        const float once = trip(*host, ours);
        const float twice = trip(*host, once);
        if (once == ours && twice == ours) continue; // trips that hold the value teach nothing here
        ++cases;
        for (const bool realTime : {false, true})
        {
            const std::string road = model->ID + (realTime ? ", real-time road" : ", message road");
            for (const float back : {once, twice})
            {
                handBack(processor, *host, back, realTime);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(model->getRawValue()),
                          std::bit_cast<std::uint32_t>(ours))
                    << road << ", handed " << back;
                silentBlocks(processor, 1);
                EXPECT_TRUE(core.valuesAreSettled()) << road << ", handed " << back;
            }

            // The host's nearest normalised value, away from the range's nearer end, that means another
            // value than the trips.
            float normalised = host->convertTo0to1(ours);
            const float away = normalised < 0.5f ? 1.0f : 0.0f;
            float changed = ours;
            while (changed == ours || changed == once || changed == twice)
            {
                normalised = std::nextafter(normalised, away);
                changed = host->convertFrom0to1(normalised);
            }
            handBack(processor, *host, changed, realTime);
            EXPECT_EQ(model->getRawValue(), changed) << road;
            silentBlocks(processor, 1);
            EXPECT_FALSE(core.valuesAreSettled()) << road << ": no ramp to " << changed;
            silentBlocks(processor, 4);
            EXPECT_TRUE(core.valuesAreSettled()) << road;
            EXPECT_EQ(model->getRawValue(), changed) << road;
            // Back where it was, for the other road.
            handBack(processor, *host, ours, realTime);
            silentBlocks(processor, 4);
            ASSERT_TRUE(core.valuesAreSettled()) << road;
        }
    }
    // Frequencies on logarithmic ranges at least (the input filters', the chain's filters', the LFOs' rates).
    EXPECT_GE(cases, 5);
}
