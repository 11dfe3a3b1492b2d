#pragma once

#include "dsp/framework/DSPCore.h"
#include "dsp/framework/PluginProperties.h"
#include "plugin/PluginProcessor.h"
#include "plugin/model/ResourcesManager.h"
#include "ui/layout/Container.h"
#include "ui/layout/Design.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// A small product for the processor's tests: a few parameters of every host kind, a design with one
// paged container, and a core whose sound depends on its history, a ramped gain and the sub-block road.
namespace Korvel::Test
{
enum FixtureParameter : unsigned long
{
    Gain,     // exposed float 0..2, default 1
    Mode,     // exposed choice A, B, C
    Enabled,  // exposed bool
    Internal, // hidden float 0..1
    FixtureParameterCount
};

PluginProperties fixtureProperties(bool midiInput = false);

class FixtureDesign : public UI::Design
{
public:
    FixtureDesign();
    UI::Container& getStack() override { return stack; }
    PluginSize getPluginSize() const override { return {400, 200, 0.5f, 2.0f}; }

    UI::Container stack;
};

// y = gain · x + 0.5 · y three samples earlier, per channel; records what the road handed it.
class FixtureCore : public DSP::DSPCore
{
public:
    static constexpr std::size_t kRecorded = 64;

    explicit FixtureCore(PluginProperties properties = fixtureProperties());

    DSP::WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    unsigned long getLatency() override { return latency.load(); }
    void process(unsigned long n, unsigned long outputBus) override;

    std::atomic<unsigned long> latency{0};
    // Audio thread only; read while nothing processes.
    unsigned long processCalls = 0;
    std::array<unsigned long, kRecorded> lengths{};
    std::array<const float*, kRecorded> inputStarts{}; // channel 0 of the input bus at each call
    double lastBpm = 0.0;
    // Set while nothing processes: whether process reads the tempo (twice per sub-block) or not at all.
    bool readsTransport = true;
    bool flushedToZero = false; // whether subnormals were flushed during the last call

private:
    DSP::Parameter* gain = nullptr;
    std::array<std::array<float, 3>, 8> history{};
    std::array<unsigned long, 8> historyPosition{};
};

// The maker's processor over the fixture, with the generic editor. Preset folders in `folders`.
class FixtureProcessor : public DSP::PluginProcessor
{
public:
    explicit FixtureProcessor(const DSP::ResourcesManager& folders,
                              PluginProperties properties = fixtureProperties());
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    FixtureCore& core() { return static_cast<FixtureCore&>(getCore()); }
};

// Folders for every preset location below `root`, none of them made yet.
DSP::ResourcesManager foldersBelow(const std::string& root);

// A play head that reports what the test put into it.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        ++asked;
        return position;
    }
    juce::Optional<PositionInfo> position;
    mutable int asked = 0;
};

// Records every editor callback.
class RecordingEditor : public DSP::PluginProcessor::Listener
{
public:
    void onNewVersionAvailable(juce::String current, juce::String latest) override;
    void noteOnMIDI(int note) override;
    void noteOffMIDI(int note) override;
    void pitchWheelMIDI(float value) override;
    void modWheelMIDI(float value) override;
    void updateParameter(Nullable<unsigned long> index, float value, bool noHistory) override;
    void updateStringParameter(Nullable<unsigned long>, std::string) override {}
    void updateStringArrayParameter(Nullable<unsigned long>, DSP::PluginProcessor::StringArrayValues) override
    {
    }
    void visualizableValueChanged(Nullable<unsigned long>, float*, unsigned long, float, float,
                                  float) override
    {
    }
    void visualizationEnded(Nullable<unsigned long>) override {}

    std::vector<std::string> calls;
};
} // namespace Korvel::Test
