#include "hosts/FormatTest.h"
#include "hosts/HostAudio.h"
#include "hosts/HostParameters.h"
#include "hosts/HostState.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

using namespace Korvel::Test;

namespace
{
class Hosted
{
public:
    explicit Hosted(const PluginLoader& loader)
        : format(loader.format()), instance(loader.instantiate(48000.0, 512)), parameters(*instance, loader)
    {
        instance->prepareToPlay(48000.0, 512);
    }
    ~Hosted() { instance->releaseResources(); }

    // Host parameter changes and restored states reach the plug-in, and its answers the host, with blocks.
    void run(int blocks = 2)
    {
        auto audio = stereoNoise(blocks * 512, 0.25f, 5);
        processInBlocks(*instance, audio, 512);
    }

    juce::MemoryBlock state() const
    {
        juce::MemoryBlock block;
        instance->getStateInformation(block);
        return block;
    }

    nlohmann::ordered_json json() const { return productStateJson(state(), format); }

    PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    HostParameters parameters;
};

// The keys whose values differ, for a readable failure.
std::string differences(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b)
{
    std::string result;
    for (const auto& [key, value] : a.items())
        if (!b.contains(key) || b[key] != value)
            result +=
                key + ": " + value.dump() + " / " + (b.contains(key) ? b[key].dump() : "missing") + "; ";
    for (const auto& [key, value] : b.items())
        if (!a.contains(key)) result += key + ": missing / " + value.dump() + "; ";
    return result;
}

// A host's value for a parameter that the plug-in takes as it stands: a discrete one on one of its steps.
float legalValue(const juce::AudioProcessorParameter& parameter, float normalised)
{
    const int steps = parameter.getNumSteps();
    if (!parameter.isDiscrete() || steps < 2 || steps > 0x10000) return normalised;
    return std::round(normalised * static_cast<float>(steps - 1)) / static_cast<float>(steps - 1);
}

// Every product parameter's normalised value as the host reads it, by ID.
std::map<std::string, float> valuesOf(const Hosted& hosted)
{
    std::map<std::string, float> values;
    for (auto* parameter : hosted.parameters.products())
        values[hosted.parameters.idOf(*parameter)] = parameter->getValue();
    return values;
}

// The IDs whose host values differ from `expected` by more than a rounding step, with both values.
std::string differingValues(const std::map<std::string, float>& actual,
                            const std::map<std::string, float>& expected)
{
    std::string result;
    int count = 0;
    for (const auto& [id, value] : expected)
    {
        const auto found = actual.find(id);
        if (found != actual.end() && std::abs(found->second - value) <= 1.0e-5f) continue;
        if (++count <= 8)
            result += id + ": " + (found != actual.end() ? std::to_string(found->second) : "missing") + " / " +
                      std::to_string(value) + "; ";
    }
    return count == 0 ? "" : std::to_string(count) + " differ: " + result;
}

void setAtRandom(Hosted& hosted, juce::Random& random, bool onSteps)
{
    for (auto* parameter : hosted.parameters.products())
    {
        const float value = random.nextFloat();
        parameter->setValue(onSteps ? legalValue(*parameter, value) : value);
    }
}
} // namespace

class HostedState : public FormatTest
{
};

// Parameters set through the host API show in the plug-in's state JSON with their plain values (all on
// linear ranges, so both formats mean the same value), and nothing else changes.
TEST_P(HostedState, JsonFollowsTheHostsParameterChanges)
{
    Hosted hosted(loader());
    hosted.run();
    const auto before = hosted.json();
    ASSERT_TRUE(before.is_object());
    EXPECT_EQ(before["DryWet"], 0.5);
    EXPECT_EQ(before["SyncMode"], "Sync");
    EXPECT_EQ(before["Preset"]["Name"], "Default");

    const ParameterSettings settings = {
        {"DryWet", 0.25f},  {"Feedback", 0.6f},      {"InputGain", 0.5f},         {"FreeTime", 0.5f},
        {"SyncMode", 0.0f}, {"PingPongState", 1.0f}, {"InterpolationMode", 0.0f}, {"DistortionType", 1.0f}};
    for (const auto& [id, value] : settings)
        hosted.parameters.byId(id).setValue(value);
    hosted.run();

    const auto after = hosted.json();
    ASSERT_TRUE(after.is_object());
    EXPECT_NEAR(after["DryWet"].get<double>(), 0.25, 1.0e-6);
    EXPECT_NEAR(after["Feedback"].get<double>(), 0.75, 1.0e-6);   // 0 .. 1.25
    EXPECT_NEAR(after["InputGain"].get<double>(), -21.0, 1.0e-4); // -48 .. 6 dB
    EXPECT_NEAR(after["FreeTime"].get<double>(), 1000.5, 1.0e-3); // 1 .. 2000 ms
    EXPECT_EQ(after["SyncMode"], "Free");
    EXPECT_EQ(after["PingPongState"], true);
    EXPECT_EQ(after["InterpolationMode"], "Crossfade");
    EXPECT_EQ(after["DistortionType"], "Pow");

    // Nothing else moved.
    for (const auto& [key, value] : before.items())
    {
        bool set = key == "Preset";
        for (const auto& setting : settings)
            set = set || setting.first == key;
        if (!set) EXPECT_EQ(after[key], value) << key;
    }
}

// The state of an instance with every parameter changed, restored into a fresh one: the same plug-in JSON
// and the same value on every host parameter. Instance A gets its values from a restore as well: where
// the plug-in keeps a value on its own steps (a sync time, a whole number of semitones) a host keeps what
// it sent, while a restored instance reports the step the plug-in holds.
TEST_P(HostedState, RestoresIntoAnotherInstance)
{
    auto restore = [](Hosted& into, const juce::MemoryBlock& state)
    {
        into.instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        into.run();
    };

    Hosted automated(loader());
    juce::Random random(17);
    for (auto* parameter : automated.parameters.products())
        parameter->setValue(legalValue(*parameter, random.nextFloat()));
    automated.run();
    Hosted a(loader());
    restore(a, automated.state());
    EXPECT_EQ(differences(a.json(), automated.json()), "");

    const auto saved = a.state();
    const auto savedJson = productStateJson(saved, GetParam());
    ASSERT_TRUE(savedJson.is_object());
    Hosted b(loader());
    restore(b, saved);
    EXPECT_EQ(differences(b.json(), savedJson), "");
    int moved = 0;
    for (auto* parameter : a.parameters.products())
    {
        const auto id = a.parameters.idOf(*parameter);
        EXPECT_NEAR(b.parameters.byId(id).getValue(), parameter->getValue(), 1.0e-5f) << id;
        moved += std::abs(parameter->getValue() - parameter->getDefaultValue()) > 1.0e-3f;
    }
    EXPECT_GT(moved, 200)
        << "the state holds changed values"; // switches and choices keep theirs now and then
}

// A host sets values of its own on both sides of each step: after saving, on the saving instance, and
// before restoring, on the restoring one (a switch between its steps, at 0.3, as often as not). After the
// restore every host parameter holds exactly the saved value, in the host's normalised terms, and keeps
// it over the following blocks; restored back into the saving instance as well. Several seeds, as a
// validator that draws its values at random would.
//
// JUCE 7.0.5's LV2 host keeps a parameter change until its next block and sends it then, after a restore
// made in between: the plug-in rightly takes a change that arrives after the restore, so the LV2 instance
// here gets one block between the host's last change and the restore. Its host values follow the plug-in
// only through blocks (the plug-in's LV2 parameters are patch properties, which it reports in its output
// during a block), so the LV2's values are compared after the blocks only.
TEST_P(HostedState, ARestoreWinsOverValuesTheHostSetOnEitherSide)
{
    const bool isLv2 = GetParam() == PluginFormat::Lv2;
    for (const juce::int64 seed : {1, 3, 4, 0x1234})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        juce::Random random(seed);
        Hosted saving(loader());
        setAtRandom(saving, random, true);
        saving.run();
        const auto saved = saving.state();
        // The restored values as a fresh instance reports them: a host keeps a value it sent between two
        // of the plug-in's own steps (a sync time), while a restored instance reports the step.
        Hosted clean(loader());
        clean.instance->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        clean.run();
        const auto expected = valuesOf(clean);

        setAtRandom(saving, random, false);
        saving.run(1);
        Hosted restoring(loader());
        setAtRandom(restoring, random, false);
        restoring.run(1);
        setAtRandom(restoring, random, false);
        if (isLv2) restoring.run(1);

        for (Hosted* into : {&restoring, &saving})
        {
            SCOPED_TRACE(into == &saving ? "back into the saving instance" : "into another instance");
            into->instance->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
            if (!isLv2)
            {
                EXPECT_EQ(differingValues(valuesOf(*into), expected), "") << "right after the restore";
            }
            into->run(2);
            EXPECT_EQ(differingValues(valuesOf(*into), expected), "") << "two blocks after the restore";
        }
    }
}

// What only the state carries, restored through the host: the effect order, the editor's pages and the
// current preset's record. A preset that does not exist leaves its record as the state had it.
TEST_P(HostedState, RestoresWhatOnlyTheStateCarries)
{
    Hosted a(loader());
    a.run();
    auto json = a.json();
    ASSERT_TRUE(json.is_object());
    json["FeedbackEffects"] = {"FeedbackDelay", "FeedbackDistortion", "- None -", "FeedbackLowPass",
                               "- None -"};
    json["PageSelector3"] = 1.0;
    json["DistortionState"] = true;
    json["Preset"] = {{"Name", "Gone"}, {"Path", "Gone.krvlvlt"}, {"Type", 2}, {"Modified", true}};

    Hosted b(loader());
    const auto crafted = withProductState(a.state(), GetParam(), json);
    b.instance->setStateInformation(crafted.getData(), static_cast<int>(crafted.getSize()));
    b.run();
    EXPECT_EQ(differences(b.json(), json), "");
    EXPECT_EQ(b.parameters.byId("DistortionState").getValue(), 1.0f);
}

VELTO_FOR_EVERY_FORMAT(HostedState);
