#pragma once

#include "dsp/framework/HistoryManager.h"
#include "plugin/AudioParameterData.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/skin/SizeReferenceComponent.h"
#include "ui/support/RecordingSkin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace Korvel::UI::Testing
{
// A recording skin over a size reference laid out at `unit` pixels per unit (its height 360 × unit), so the
// scaled font size is 12 × unit, the margin 2 × unit and the border 1.5 × unit.
struct RecordingSkinAtUnit
{
    explicit RecordingSkinAtUnit(float unit = 1.0f) { sizes.setSize(10, static_cast<int>(360.0f * unit)); }

    SizeReferenceComponent sizes;
    Test::RecordingSkin skin{&sizes};
};

// The maker's processor over the test product (Gain 0..2, Mode A/B/C, Enabled, a hidden Internal), prepared,
// with its real host trees, parameter road and undo history.
struct ProcessorWithHistory
{
    ProcessorWithHistory()
        : processor(std::make_unique<Test::FixtureProcessor>(Test::foldersBelow(folder.path().string())))
    {
        processor->prepareToPlay(48000.0, 512);
    }

    DSP::AudioParameterData entry(Test::FixtureParameter index)
    {
        return processor->getParameterTrees().audioParameters.at(index);
    }
    juce::RangedAudioParameter& host(Test::FixtureParameter index) { return *entry(index).audioParameter; }
    DSP::HistoryManager& history() { return *processor->getCore().getHistoryManager(); }
    // The value in the parameter's own range (a choice's index).
    float plain(Test::FixtureParameter index)
    {
        auto& p = host(index);
        return p.convertFrom0to1(p.getValue());
    }
    // As a host sets it, from the given thread.
    void setPlain(Test::FixtureParameter index, float value)
    {
        auto& p = host(index);
        p.setValueNotifyingHost(p.convertTo0to1(value));
    }

    Test::TemporaryFolder folder;
    std::unique_ptr<Test::FixtureProcessor> processor;
};

// What a host hears of one host parameter: gesture begins and ends, and value changes.
class HostEar : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostEar(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~HostEar() override { parameter.removeListener(this); }
    void parameterValueChanged(int, float) override { ++changes; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& parameter;
    int changes = 0;
    int begins = 0;
    int ends = 0;
};
} // namespace Korvel::UI::Testing
