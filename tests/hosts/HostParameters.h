#pragma once

#include "hosts/PluginLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace Korvel::Test
{
// One row of the golden list of VST3 parameter IDs: hosts store automation by these numbers.
struct GoldenVst3Parameter
{
    juce::String vst3Id;
    std::string id; // the product's parameter ID; "-" for the bypass JUCE adds
    std::string name;
};

// golden/vst3-parameter-ids.tsv, in host order.
const std::vector<GoldenVst3Parameter>& goldenVst3Parameters();

// A hosted instance's parameters by the product's parameter IDs: the VST3's through the golden list,
// the LV2's through their URIs (the plug-in URI, ":" and the ID).
class HostParameters
{
public:
    HostParameters(juce::AudioPluginInstance& instance, const PluginLoader& loader);

    // The product's ID of a hosted parameter; empty for one that is not ours (the host's bypass).
    std::string idOf(const juce::AudioProcessorParameter& parameter) const;
    // Throws std::out_of_range for an ID the instance does not publish.
    juce::AudioProcessorParameter& byId(const std::string& id) const;
    // Every hosted parameter that is the product's, in host order.
    std::vector<juce::AudioProcessorParameter*> products() const;

private:
    juce::AudioPluginInstance& instance;
    PluginFormat format;
    juce::String lv2Prefix;
};
} // namespace Korvel::Test
