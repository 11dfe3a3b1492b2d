#pragma once

#include "hosts/PluginLoader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace Korvel::Test
{
// The plug-in's own state bytes inside what a JUCE host saves for it: the VST3's are the end of the
// component's stream (after the wrapper's own header), kept base64-encoded in the host's XML; the LV2's
// are the text (JUCE's base64) of the wrapper's state property in the host's Turtle. Empty when none is
// found.
std::vector<std::uint8_t> productStateBytes(const juce::MemoryBlock& hostState, PluginFormat format);

// Those bytes read as the plug-in reads them; null when there are none or they do not parse.
nlohmann::ordered_json productStateJson(const juce::MemoryBlock& hostState, PluginFormat format);

// The host's state with the plug-in's own state replaced by `json`, written as the plug-in writes it: what
// a host would have saved for an instance in that state. Throws std::invalid_argument when the host's
// state holds none of ours.
juce::MemoryBlock withProductState(const juce::MemoryBlock& hostState, PluginFormat format,
                                   const nlohmann::ordered_json& json);
} // namespace Korvel::Test
