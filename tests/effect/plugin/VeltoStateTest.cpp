#include "plugin/support/ProcessorFixture.h"
#include "effect/plugin/VeltoProcessor.h"

#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StringArrayParameter.h"
#include "effect/engine/VeltoParamEnum.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/StateCodec.h"
#include "plugin/model/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::Test;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// Everything an instance's state holds, in one comparable record.
struct Snapshot
{
    std::vector<float> values; // every parameter of the list, in list order
    std::vector<std::vector<std::string>> arrays;
    std::vector<float> pages;

    bool operator==(const Snapshot&) const = default;
};

// Runs `count` host blocks of noise through the processor.
void processBlocks(juce::AudioProcessor& p, int count)
{
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    juce::Random random(3);
    for (int block = 0; block < count; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
        p.processBlock(buffer, midi);
    }
}

class VeltoStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The user preset folder, learnt from a first instance, holds one preset before the others start.
        auto first = make();
        userFolder = first->getPresetScanner().getDirectoryForPresetType(DSP::Preset::User);
        std::filesystem::create_directories(userFolder);
        std::ofstream(userFolder / "Warm.krvlvlt") << "{}";
    }

    std::unique_ptr<VeltoProcessor> make()
    {
        DSP::ResourcesManager::Bases bases;
        bases.documents = folder.path() / "documents";
        bases.factory = folder.path() / "factory";
        bases.userData = folder.path() / "userData";
        auto p = std::make_unique<VeltoProcessor>(DSP::ResourcesManager(bases));
        p->prepareToPlay(48000.0, 512);
        return p;
    }

    static DSP::ParameterList& list(VeltoProcessor& p) { return *p.getCore().getParameterList(); }
    static DSP::PresetManager& presets(VeltoProcessor& p) { return *p.getCore().getPresetManager(); }

    static Snapshot snapshot(VeltoProcessor& p)
    {
        Snapshot s;
        for (auto* v : list(p).parameters)
            s.values.push_back(v->getRawValue());
        for (auto* a : list(p).stringArrayParameters)
            s.arrays.push_back(a->valueTexts);
        for (auto* v : list(p).extraParameters)
            s.pages.push_back(v->getRawValue());
        return s;
    }

    // Every host parameter of the three trees shows its model parameter's value (within what the host's
    // normalised value can hold).
    static void expectHostsFollow(VeltoProcessor& p, const std::string& when)
    {
        auto& trees = p.getParameterTrees();
        int compared = 0;
        for (const auto* table : {&trees.audioParameters, &trees.systemAudioParameters})
            for (const auto& record : *table)
            {
                auto* host = record.audioParameter;
                auto* model = dynamic_cast<DSP::Parameter*>(record.parameter);
                if (host == nullptr || model == nullptr) continue;
                const float tolerance = 1e-5f * (model->maxValue - model->minValue);
                EXPECT_NEAR(host->convertFrom0to1(host->getValue()), model->getRawValue(), tolerance)
                    << model->ID << " " << when;
                ++compared;
            }
        EXPECT_GT(compared, 300) << when;
    }

    static Bytes state(VeltoProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        const auto* data = static_cast<const std::uint8_t*>(block.getData());
        return Bytes(data, data + block.getSize());
    }

    static void load(VeltoProcessor& p, const Bytes& bytes)
    {
        p.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));
    }

    // An instance far from its defaults: everything drawn at random, each page selector on its last page,
    // the user preset current but modified.
    std::unique_ptr<VeltoProcessor> changedInstance()
    {
        auto p = make();
        for (auto* preset : presets(*p).presets)
            if (preset->name == "Warm") presets(*p).selectAndLoadPreset(preset, true);
        std::srand(11);
        p->randomize();
        for (const auto& record : p->getParameterTrees().systemAudioParameters)
            if (auto* host = record.audioParameter) host->setValueNotifyingHost(1.0f);
        presets(*p).modified = true;
        return p;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    std::filesystem::path userFolder;
};
} // namespace

TEST_F(VeltoStateTest, ARoundTripRestoresEverythingIntoAFreshInstance)
{
    auto a = changedInstance();
    ASSERT_EQ(presets(*a).currentRecord.name, "Warm");
    ASSERT_FALSE(list(*a).extraParameters.empty());
    const Snapshot expected = snapshot(*a);
    const Snapshot defaults = snapshot(*make());
    ASSERT_NE(expected.values, defaults.values);
    ASSERT_NE(expected.arrays, defaults.arrays); // the effect order
    ASSERT_NE(expected.pages, defaults.pages);

    auto b = make();
    RecordingEditor editor;
    b->attachEditor(&editor);
    load(*b, state(*a));
    b->detachEditor();

    EXPECT_EQ(snapshot(*b), expected);
    ASSERT_NE(presets(*b).currentPreset, nullptr);
    EXPECT_EQ(presets(*b).currentPreset->name, "Warm");
    EXPECT_EQ(presets(*b).currentRecord.type, DSP::Preset::User);
    EXPECT_FALSE(presets(*b).modified); // found again
    EXPECT_FALSE(b->getCore().getHistoryManager()->canUndo());
    EXPECT_TRUE(b->getCore().isClearRequested());
    expectHostsFollow(*b, "after the load");
    EXPECT_FALSE(editor.calls.empty()); // the editor heard the host catching up

    // Written again, the state is the same but for the modified flag.
    auto json = nlohmann::ordered_json::parse(DSP::StateCodec::decode(state(*a).data(), state(*a).size()));
    json["Preset"]["Modified"] = false;
    const Bytes again = state(*b);
    EXPECT_EQ(DSP::StateCodec::decode(again.data(), again.size()), json.dump());
}

namespace
{
// Sets every host parameter of the three trees to a normalised value drawn at random, as a host may:
// switches and stepped parameters land between their steps as often as not.
void setHostValuesAtRandom(VeltoProcessor& p, juce::Random& random)
{
    auto& trees = p.getParameterTrees();
    for (const auto* table : {&trees.audioParameters, &trees.systemAudioParameters})
        for (const auto& record : *table)
            if (auto* host = record.audioParameter) host->setValueNotifyingHost(random.nextFloat());
}

// Every host parameter's normalised value, by parameter ID.
std::map<std::string, float> hostValues(VeltoProcessor& p)
{
    std::map<std::string, float> values;
    auto& trees = p.getParameterTrees();
    for (const auto* table : {&trees.audioParameters, &trees.systemAudioParameters})
        for (const auto& record : *table)
            if (auto* host = record.audioParameter) values[host->paramID.toStdString()] = host->getValue();
    return values;
}

// What a host reads after restoring what `p` holds now: each model value in the host's normalised terms,
// a stepped one on its step.
std::map<std::string, float> restoredHostValues(VeltoProcessor& p)
{
    std::map<std::string, float> values;
    auto& trees = p.getParameterTrees();
    for (const auto* table : {&trees.audioParameters, &trees.systemAudioParameters})
        for (const auto& record : *table)
        {
            auto* host = record.audioParameter;
            auto* model = dynamic_cast<DSP::Parameter*>(record.parameter);
            if (host != nullptr && model != nullptr)
                values[host->paramID.toStdString()] = host->convertTo0to1(model->getRawValue());
        }
    return values;
}

void expectSameHostValues(const std::map<std::string, float>& actual,
                          const std::map<std::string, float>& expected, const std::string& when)
{
    ASSERT_EQ(actual.size(), expected.size()) << when;
    int differing = 0;
    for (const auto& [id, value] : expected)
        if (std::abs(actual.at(id) - value) > 1.0e-6f)
        {
            ADD_FAILURE() << id << " " << when << ": host " << actual.at(id) << ", restored " << value;
            if (++differing == 10) return;
        }
}
} // namespace

// A host sets values of its own on both sides of each step (after saving, before restoring, after
// restoring): a restore puts every host parameter on exactly the restored normalised value, whatever the
// host held, and the model and the host keep it over the following blocks.
TEST_F(VeltoStateTest, ARestoreSetsEveryHostValueWhateverTheHostHeldBefore)
{
    juce::Random random(0x1234);
    auto a = make();
    setHostValuesAtRandom(*a, random);
    processBlocks(*a, 2);
    const Bytes saved = state(*a);
    const auto expected = restoredHostValues(*a);
    const Snapshot savedModel = snapshot(*a);

    setHostValuesAtRandom(*a, random); // the saving side moves on
    auto b = make();
    setHostValuesAtRandom(*b, random); // the restoring side held values of its own
    processBlocks(*b, 1);
    setHostValuesAtRandom(*b, random); // and set more just before the restore, with no block between

    for (auto* restored : {b.get(), a.get()})
    {
        const std::string which = restored == a.get() ? "back into the saving instance" : "into another";
        load(*restored, saved);
        expectSameHostValues(hostValues(*restored), expected, "right after the restore " + which);
        processBlocks(*restored, 2);
        expectSameHostValues(hostValues(*restored), expected, "two blocks after the restore " + which);
        EXPECT_EQ(snapshot(*restored).values, savedModel.values) << which;
    }

    // A change after the restore is the host's again.
    auto& feedback = *b->getParameterTrees().audioParameters.at(Feedback).audioParameter;
    feedback.setValueNotifyingHost(0.125f);
    processBlocks(*b, 1);
    EXPECT_FLOAT_EQ(dynamic_cast<DSP::Parameter&>(*list(*b).ownedParameters.at(Feedback)).getRawValue(),
                    feedback.convertFrom0to1(0.125f));
}

TEST_F(VeltoStateTest, TheBytesAreTheHostWritersForTextInTheBasicPlane)
{
    auto a = changedInstance();
    presets(*a).currentRecord.name = "D\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC"; // "Déjà vu €"
    const Bytes bytes = state(*a);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xFF, 0xFE, 0x7B, 0x00}));
    EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), (Bytes{0x7D, 0x00}));

    const std::string text = DSP::StateCodec::decode(bytes.data(), bytes.size());
    juce::MemoryOutputStream juceWriter;
    juceWriter.writeText(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())), true, true,
                         nullptr);
    const auto* juceBytes = static_cast<const std::uint8_t*>(juceWriter.getData());
    EXPECT_EQ(bytes, Bytes(juceBytes, juceBytes + juceWriter.getDataSize()));

    // Preset parameters in list order, then the record, then the page selectors.
    std::vector<std::string> expectedKeys;
    const auto presetJson = presets(*a).getPresetJson();
    for (const auto& [key, value] : presetJson.items())
        expectedKeys.push_back(key);
    expectedKeys.push_back("Preset");
    for (auto* page : list(*a).extraParameters)
        expectedKeys.push_back(page->ID);
    std::vector<std::string> keys;
    const auto written = nlohmann::ordered_json::parse(text);
    for (const auto& [key, value] : written.items())
        keys.push_back(key);
    EXPECT_EQ(keys, expectedKeys);
}

TEST_F(VeltoStateTest, Utf8WithOrWithoutMarkAndBigEndianUtf16ReadTheSame)
{
    auto a = changedInstance();
    const Bytes littleEndian = state(*a);
    const std::string text = DSP::StateCodec::decode(littleEndian.data(), littleEndian.size());

    Bytes bigEndian{0xFE, 0xFF};
    for (std::size_t i = 2; i + 1 < littleEndian.size(); i += 2)
        bigEndian.insert(bigEndian.end(), {littleEndian[i + 1], littleEndian[i]});
    Bytes utf8(text.begin(), text.end());
    Bytes utf8WithMark{0xEF, 0xBB, 0xBF};
    utf8WithMark.insert(utf8WithMark.end(), text.begin(), text.end());

    for (const auto& [name, bytes] :
         {std::pair{"UTF-16BE", bigEndian}, {"UTF-8", utf8}, {"UTF-8 with mark", utf8WithMark}})
    {
        auto b = make();
        load(*b, bytes);
        EXPECT_EQ(snapshot(*b), snapshot(*a)) << name;
        EXPECT_NE(presets(*b).currentPreset, nullptr) << name;
    }
}

TEST_F(VeltoStateTest, APresetNameBeyondTheBasicPlaneRoundTrips)
{
    const std::string name = "Echo \xF0\x9F\x8E\xB8"; // a guitar, U+1F3B8
    auto a = make();
    presets(*a).currentRecord = DSP::Preset(DSP::Preset::User, name, "Gone.krvlvlt", {}, {});
    presets(*a).currentPreset = nullptr;
    const Bytes bytes = state(*a);

    auto b = make();
    load(*b, bytes);
    EXPECT_EQ(presets(*b).currentPreset, nullptr);
    EXPECT_EQ(presets(*b).currentRecord.name, name);

    // The host framework's own writer would have lost it.
    juce::MemoryOutputStream juceWriter;
    juceWriter.writeText(juce::String::fromUTF8(name.data(), static_cast<int>(name.size())), true, true,
                         nullptr);
    EXPECT_NE(DSP::StateCodec::decode(juceWriter.getData(), juceWriter.getDataSize()), name);
}

TEST_F(VeltoStateTest, DataThatDoesNotParseChangesNothing)
{
    auto a = changedInstance();
    const Snapshot before = snapshot(*a);
    const int steps = a->getCore().getHistoryManager()->getStepCount();
    for (const Bytes& bytes : {Bytes{}, Bytes{0xFF, 0xFE, 0x7B, 0x00}, Bytes{'n', 'o'}})
    {
        load(*a, bytes);
        EXPECT_EQ(snapshot(*a), before);
        EXPECT_EQ(a->getCore().getHistoryManager()->getStepCount(), steps);
        EXPECT_TRUE(presets(*a).modified);
    }
    a->setStateInformation(nullptr, -5);
    EXPECT_EQ(snapshot(*a), before);
}

TEST_F(VeltoStateTest, RandomiseIsOneUndoStepAndTheHostFollowsUndoAndRedo)
{
    auto p = make();
    auto& history = *p->getCore().getHistoryManager();
    // The parameters the product never draws, away from their defaults, so that a reset would show.
    std::vector<DSP::Parameter*> fixed;
    for (auto* v : list(*p).parameters)
        if (!v->isRandomizable)
        {
            v->setValue(v->maxValue != v->defaultValue ? v->maxValue : v->minValue);
            fixed.push_back(v);
        }
    ASSERT_FALSE(fixed.empty());
    p->getCore().onStateLoaded(false, true);
    const Snapshot before = snapshot(*p);
    auto fixedValues = [&fixed]
    {
        std::vector<float> values;
        for (auto* v : fixed)
            values.push_back(v->getRawValue());
        return values;
    };
    const auto fixedBefore = fixedValues();

    std::srand(5);
    p->randomize();
    const Snapshot randomised = snapshot(*p);
    EXPECT_NE(randomised.values, before.values);
    EXPECT_NE(randomised.arrays, before.arrays);
    EXPECT_EQ(history.getStepCount(), 1);
    EXPECT_EQ(fixedValues(), fixedBefore);
    EXPECT_TRUE(p->getCore().isClearRequested());
    expectHostsFollow(*p, "after randomise");

    p->undo();
    EXPECT_EQ(snapshot(*p), before);
    EXPECT_FALSE(history.canUndo());
    expectHostsFollow(*p, "after undo");

    p->redo();
    EXPECT_EQ(snapshot(*p), randomised);
    expectHostsFollow(*p, "after redo");
}

TEST_F(VeltoStateTest, TheTenPageSelectorsComeFromTheDesignAndPresetsLeaveThemAlone)
{
    auto p = make();
    const auto& pages = list(*p).extraParameters;
    ASSERT_EQ(pages.size(), 10u);
    const std::vector<std::string> eight = {"1", "2", "3", "4"};
    const std::vector<std::vector<std::string>> titles = {
        {"Delay", "Feedback FXs"},
        {"Lfo 1", "Lfo 2", "Lfo 3", "Env 1", "Env 2", "Gate", "Macros"},
        eight, eight, eight, eight, eight, eight, eight, eight};
    for (std::size_t i = 0; i < pages.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i]->ID, "PageSelector" + std::to_string(i));
        auto* choice = dynamic_cast<DSP::ChoiceParameter*>(pages[i]);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->choices, titles[i]);
        EXPECT_EQ(choice->getRawValue(), 0.0f);
        EXPECT_TRUE(choice->isUIOnly);
    }

    for (const auto& record : p->getParameterTrees().systemAudioParameters)
        if (auto* host = record.audioParameter) host->setValueNotifyingHost(1.0f);
    const Snapshot before = snapshot(*p);
    ASSERT_EQ(before.pages.front(), 1.0f);

    presets(*p).loadJsonPreset(nlohmann::ordered_json::object());
    for (auto* preset : presets(*p).presets)
        if (preset->name == "Warm") presets(*p).selectAndLoadPreset(preset, true);
    EXPECT_EQ(snapshot(*p).pages, before.pages);
    EXPECT_FALSE(presets(*p).getPresetJson({}).contains("PageSelector0"));
}

// What a restore tells the host: each value it changes; each value the host set since it last heard ours,
// changed or not (the host may hold it otherwise, between two steps); once the host set anything, each value
// on steps (JUCE's LV2 client keeps to itself a host value between steps that means the step we hold). Not
// the values the host holds as we told it or as we describe them: an LV2 host handles every one told (some
// 300) in its next block.
TEST_F(VeltoStateTest, ARestoreTellsTheHostWhatItChangesAndWhatTheHostMayHoldOtherwise)
{
    auto a = make();
    auto& aFeedback = *a->getParameterTrees().audioParameters.at(Feedback).audioParameter;
    aFeedback.setValueNotifyingHost(aFeedback.convertTo0to1(0.6f));
    const Bytes saved = state(*a);

    struct Told : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
        {
            indices.insert(index);
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        std::set<int> indices;
    };
    // Restores `saved` into `p` and compares what it told the host with the expected: `named` (by ID) and,
    // where `steps`, every value on steps.
    auto restore =
        [&](VeltoProcessor& p, const std::set<juce::String>& named, bool steps, const std::string& when)
    {
        Told told;
        p.addListener(&told);
        load(p, saved);
        p.removeListener(&told);
        auto& trees = p.getParameterTrees();
        int onSteps = 0;
        for (const auto& record : trees.audioParameters)
        {
            auto* host = record.audioParameter;
            if (host == nullptr || record.valueTreeState != trees.exposedParameters.get()) continue;
            auto* model = dynamic_cast<DSP::FloatParameter*>(record.parameter);
            const bool stepped = model == nullptr || static_cast<bool>(model->snapFunction);
            onSteps += stepped;
            EXPECT_EQ(told.indices.count(host->getParameterIndex()) == 1,
                      (steps && stepped) || named.count(host->paramID) == 1)
                << host->paramID << " " << when;
        }
        EXPECT_GT(onSteps, 100) << when;
        expectHostsFollow(p, when);
    };

    auto fresh = make();
    restore(*fresh, {"Feedback"}, false, "into a fresh instance");
    restore(*fresh, {}, false, "into a fresh instance again");

    auto b = make();
    auto& dryWet = *b->getParameterTrees().audioParameters.at(DryWet).audioParameter;
    dryWet.setValueNotifyingHost(dryWet.convertTo0to1(0.25f));
    dryWet.setValueNotifyingHost(dryWet.convertTo0to1(0.5f)); // the saved value, set by the host
    processBlocks(*b, 1);
    restore(*b, {"Feedback", "DryWet"}, true, "after the host set the mix");
    restore(*b, {}, false, "again, with nothing set since");
}
