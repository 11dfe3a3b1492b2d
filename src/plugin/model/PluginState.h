#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Korvel::DSP
{
class PresetManager;

// The state an instance hands its host: the preset JSON of the current values, the current preset's
// record and the system parameters (the page selectors), as one JSON object in the state codec's bytes.
// Message thread (the host's state calls); JUCE-free and never throws on what the host hands back.
class PluginState
{
public:
    // The preset JSON with the categories of the current record, then "Preset" {"Name", "Path", "Type",
    // "Modified"}, then every system numeric parameter's raw value and every system text parameter's text.
    static nlohmann::ordered_json toJson(PresetManager& presets);
    // toJson written compactly (characters that are not UTF-8 become U+FFFD) in the codec's bytes.
    static std::vector<std::uint8_t> save(PresetManager& presets);

    // The value of the text as nlohmann's parse gives it without exceptions or comments (a discarded value
    // where the text is not exactly one JSON value; of equal keys the first's place and the last's value),
    // without its walk along an object's members for every key it reads (some 340 of them in a state).
    static nlohmann::ordered_json parse(std::string_view text);
    // Decodes and parses the bytes, then applies them. Bytes without exactly one JSON value change
    // nothing, tell nobody and give false.
    static bool load(const void* data, std::size_t size, PresetManager& presets);
    // Every preset and system parameter from the value (defaults for what is missing or of the wrong
    // type; a value that is not an object gives defaults throughout), the current preset from "Preset"
    // when present, then the manager's state listener is told of a load that clears the tree and the
    // history.
    static void apply(const nlohmann::ordered_json& json, PresetManager& presets);
};
} // namespace Korvel::DSP
