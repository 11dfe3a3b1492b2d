#include "hosts/FormatTest.h"
#include "hosts/HostAudio.h"
#include "hosts/HostParameters.h"
#include "hosts/HostState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using namespace Korvel::Test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kLength = 3 * 8192;

// Settings that put the audio road to work: input gain, a short free delay with strong ping-pong
// feedback, the input filters and the mix. All of them are on linear ranges (or are switches), where
// the VST3's normalised values and the LV2's, which a host maps linearly onto the plain range, mean the
// same plain value.
const ParameterSettings kSettings = {{"InputGain", 0.95f},    // +3.3 dB
                                     {"SyncMode", 0.0f},      // "Free"
                                     {"FreeTime", 0.01f},     // 21 ms
                                     {"Feedback", 0.6f},      // 75 %
                                     {"DryWet", 0.6f},        // 60 %
                                     {"PingPongState", 1.0f}, // on
                                     {"InputFilterState", 1.0f}};

// An LV2 host hands the plug-in plain values, which the plug-in normalises again: values one float
// rounding away from the VST3's.
constexpr float kLv2Tolerance = 1.0e-5f;

class Hosted
{
public:
    Hosted(const PluginLoader& loader, double rate, int blockSize,
           const ParameterSettings& settings = kSettings)
        : format(loader.format()), instance(loader.instantiate(rate, blockSize)),
          parameters(*instance, loader)
    {
        instance->prepareToPlay(rate, blockSize);
        for (const auto& [id, value] : settings)
            parameters.byId(id).setValue(value);
    }
    ~Hosted() { instance->releaseResources(); }

    // Five effects in the feedback loop, switched on: the order is not a host parameter, so it comes in
    // through the state, as a host restores it.
    // `more` is set in the same state on top (values by their IDs, as the state writes them).
    void fillTheChain(const nlohmann::ordered_json& more = nlohmann::ordered_json::object())
    {
        juce::MemoryBlock state;
        instance->getStateInformation(state);
        auto json = productStateJson(state, format);
        json["FeedbackEffects"] = {"FeedbackDistortion", "FeedbackPitchShifter", "FeedbackDelay",
                                   "FeedbackGate", "FeedbackLowPass"};
        for (const char* effect : {"DistortionState", "PitchShifterState", "FeedbackDelayState",
                                   "FeedbackGateState", "LowPassState", "CascadeShifterOnOff"})
            json[effect] = true;
        json.update(more);
        const auto crafted = withProductState(state, format, json);
        instance->setStateInformation(crafted.getData(), static_cast<int>(crafted.getSize()));
    }

    juce::AudioBuffer<float> impulseResponse(int blockSize, int impulseAt)
    {
        auto audio = stereoImpulse(kLength, impulseAt);
        processInBlocks(*instance, audio, blockSize);
        return audio;
    }

    PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    HostParameters parameters;
};

// The largest amount by which |output| exceeds |input| + 1; negative while it never does.
float excessOverBound(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    float excess = -std::numeric_limits<float>::infinity();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            excess =
                std::max(excess, std::abs(output.getSample(c, i)) - std::abs(input.getSample(c, i)) - 1.0f);
    return excess;
}
} // namespace

class HostedProcessing : public FormatTest
{
};

TEST_P(HostedProcessing, HasStereoBusesInAndOut)
{
    auto instance = loader().instantiate(kRate, 512);
    EXPECT_EQ(instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);
}

// The settings reach the plug-in with its first block, together with the impulse: the hosted plug-in
// plays what the product's processor plays in-process at the same block size.
TEST_P(HostedProcessing, ImpulseResponseIsTheInProcessProcessorsAtTheSameBlockSize)
{
    for (const int blockSize : {17, 512, 8192})
    {
        const auto expected = referenceImpulseResponse(kSettings, kRate, blockSize, kLength, 0);
        ASSERT_GT(peak(expected, 1), 0.01f) << "the settings make echoes";
        const auto output = Hosted(loader(), kRate, blockSize).impulseResponse(blockSize, 0);
        const float tolerance = GetParam() == PluginFormat::Vst3 ? 0.0f : kLv2Tolerance;
        EXPECT_LE(largestDifference(output, expected), tolerance) << "block size " << blockSize;
    }
}

// Block-size invariance, with the settings and the impulse arriving in the first block: every block
// size plays what 512 plays, within the float rounding of the ramps and filter settings that are worked
// out once per block (a few millionths).
TEST_P(HostedProcessing, BlockSizesPlayAlike)
{
    constexpr int kReferenceSize = 512;
    const auto reference = Hosted(loader(), kRate, kReferenceSize).impulseResponse(kReferenceSize, 0);
    ASSERT_GT(peak(reference, 1), 0.01f);
    for (const int blockSize : {1, 17, 64, 4096, 8192})
    {
        const auto output = Hosted(loader(), kRate, blockSize).impulseResponse(blockSize, 0);
        EXPECT_LE(largestDifference(output, reference), 1.0e-5f) << "block size " << blockSize;
    }
}

TEST_P(HostedProcessing, EverySampleRateRunsFinite)
{
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        Hosted hosted(loader(), rate, 512);
        const auto input = stereoNoise(static_cast<int>(rate), 0.5f, 7);
        auto audio = input;
        processInBlocks(*hosted.instance, audio, 512);
        EXPECT_TRUE(allFinite(audio)) << rate;
        EXPECT_GT(peak(audio), 0.1f) << rate;
        EXPECT_LE(excessOverBound(input, audio), 0.0f) << rate;
    }
}

// A change the host makes while audio plays reaches the sound in the next blocks: the mix turned fully
// dry during playback leaves exactly the input once its short ramp has run. (jalv's console cannot make
// such a change at all: it sets control ports only, and these parameters are LV2 properties.)
TEST_P(HostedProcessing, AChangeDuringPlaybackReachesTheSound)
{
    Hosted hosted(loader(), kRate, 512);
    const auto input = stereoNoise(40 * 512, 0.5f, 43);
    auto audio = input;
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        if (block == 20) hosted.parameters.byId("DryWet").setValue(0.0f);
        juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), 2, block * 512, 512);
        hosted.instance->processBlock(view, midi);
    }
    auto part = [](const juce::AudioBuffer<float>& buffer, int firstBlock, int blocks)
    {
        juce::AudioBuffer<float> copy(2, blocks * 512);
        for (int c = 0; c < 2; ++c)
            copy.copyFrom(c, 0, buffer, c, firstBlock * 512, blocks * 512);
        return copy;
    };
    EXPECT_GT(largestDifference(part(audio, 10, 10), part(input, 10, 10)), 0.1f) << "60 % wet before";
    EXPECT_EQ(largestDifference(part(audio, 30, 10), part(input, 30, 10)), 0.0f) << "all dry after";
}

// Every parameter of the product moved at random between small blocks while noise at full scale plays
// through a full feedback chain: the output stays finite, and since the wet path never exceeds the
// limiter's ceiling of 1, |output| <= |input| + 1.
TEST_P(HostedProcessing, RandomAutomationOfEveryParameterStaysFiniteAndBounded)
{
    Hosted hosted(loader(), kRate, 64, {});
    hosted.fillTheChain();
    const auto ours = hosted.parameters.products();
    ASSERT_EQ(ours.size(), 297u);
    juce::Random random(23);
    const auto input = stereoNoise(5 * static_cast<int>(kRate), 1.0f, 29);
    auto audio = input;
    juce::MidiBuffer midi;
    int blocks = 0;
    for (int start = 0; start < audio.getNumSamples(); ++blocks)
    {
        // Now and then all of them at once, otherwise a handful.
        if (blocks % 500 == 0)
            for (auto* parameter : ours)
                parameter->setValue(random.nextFloat());
        else
            for (int k = 0; k < 8; ++k)
                ours[static_cast<std::size_t>(random.nextInt(static_cast<int>(ours.size())))]->setValue(
                    random.nextFloat());
        const int n = std::min(1 + random.nextInt(64), audio.getNumSamples() - start);
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start, n);
        hosted.instance->processBlock(block, midi);
        start += n;
    }
    EXPECT_TRUE(allFinite(audio));
    EXPECT_LE(excessOverBound(input, audio), 0.0f);
    EXPECT_GT(peak(audio), 0.1f);
}

// NaN and infinite input samples, with five effects in the loop, count as silence: the plug-in plays
// exactly what a twin plays that hears 0 in their place, so nothing non-finite reaches the output or
// stays in the feedback loop once the input is clean again.
TEST_P(HostedProcessing, NonFiniteInputSamplesCountAsSilence)
{
    Hosted poisoned(loader(), kRate, 512);
    Hosted twin(loader(), kRate, 512);
    poisoned.fillTheChain();
    twin.fillTheChain();
    auto run = [](Hosted& hosted, juce::AudioBuffer<float> audio)
    {
        processInBlocks(*hosted.instance, audio, 512);
        return audio;
    };

    const auto before = stereoNoise(8192, 0.5f, 31);
    run(poisoned, before);
    run(twin, before);

    auto bad = stereoNoise(4096, 0.5f, 37);
    auto silenced = bad;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const struct
    {
        int channel, sample;
        float value;
    } kBad[] = {{0, 10, std::numeric_limits<float>::quiet_NaN()},
                {1, 600, kInfinity},
                {0, 2000, -kInfinity},
                {1, 3000, std::numeric_limits<float>::quiet_NaN()}};
    for (const auto& b : kBad)
    {
        bad.setSample(b.channel, b.sample, b.value);
        silenced.setSample(b.channel, b.sample, 0.0f);
    }
    const auto output = run(poisoned, bad);
    EXPECT_TRUE(allFinite(output));
    EXPECT_EQ(largestDifference(output, run(twin, silenced)), 0.0f);

    const auto after = stereoNoise(static_cast<int>(kRate), 0.5f, 41);
    const auto clean = run(poisoned, after);
    EXPECT_TRUE(allFinite(clean));
    EXPECT_EQ(largestDifference(clean, run(twin, after)), 0.0f);
    EXPECT_GT(peak(clean), 0.1f);
}

// Steady playback reports nothing to the host: no parameter change and no other change once the first
// blocks have run. A report from the audio thread costs the wrapper work in the block that makes it
// (JUCE's LV2 client writes a patch:Set, which the host parses and applies in the same call), and a host
// writing automation would record it. The first blocks are left out: JUCE's LV2 host restores, at
// prepare, the state it saved before making the instance again, and learns the restored values from
// the first block. A chain under modulation (on the mix and the feedback) moves the sound from block
// to block, never a parameter's value.
TEST_P(HostedProcessing, SteadyPlaybackReportsNothingToTheHost)
{
    struct Reports : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ++others; }
        int changes = 0;
        int others = 0;
    };
    const nlohmann::ordered_json modulated = {{"Lfo1Destination1", "DryWet"},  {"Lfo1Amount1", 0.8},
                                              {"Macro1Destination1", "Feedback"}, {"Macro1Amount1", 0.3},
                                              {"Macro1", 0.7}};
    const struct
    {
        const char* setting;
        bool modulatedChain;
        int blockSize;
    } kCases[] = {{"default", false, 64}, {"default", false, 512}, {"modulated chain", true, 64},
                  {"modulated chain", true, 512}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.setting << " at " << c.blockSize);
        Hosted hosted(loader(), kRate, c.blockSize, {});
        if (c.modulatedChain) hosted.fillTheChain(modulated);
        auto audio = stereoNoise(static_cast<int>(kRate), 0.5f, 47);
        juce::MidiBuffer midi;
        auto play = [&](int firstBlock, int blocks)
        {
            for (int block = firstBlock; block < firstBlock + blocks; ++block)
            {
                juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), 2, block * c.blockSize,
                                              c.blockSize);
                hosted.instance->processBlock(view, midi);
            }
        };
        play(0, 4);
        if (c.modulatedChain)
            ASSERT_EQ(hosted.parameters.byId("Lfo1Destination1").getCurrentValueAsText(), "DryWet");
        // What the instance leaves to its message thread (an LV2 instance has a thread of its own) has
        // run and reached the host before the count starts: a one-off report is not a steady one.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        play(4, 4);
        Reports reports;
        hosted.instance->addListener(&reports);
        play(8, audio.getNumSamples() / c.blockSize - 8);
        hosted.instance->removeListener(&reports);
        EXPECT_EQ(reports.changes, 0);
        EXPECT_EQ(reports.others, 0);
        EXPECT_TRUE(allFinite(audio));
    }
}

VELTO_FOR_EVERY_FORMAT(HostedProcessing);
