#include "plugin/model/PluginState.h"

#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringParameter.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/StateCodec.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace Korvel::DSP
{
namespace
{
using Json = nlohmann::ordered_json;

const Json* entry(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() ? &*found : nullptr;
}

// Any JSON number as a 32-bit type number; one beyond that range is held at its end.
std::int32_t toInt32(const Json& number)
{
    constexpr auto lowest = std::numeric_limits<std::int32_t>::min();
    constexpr auto highest = std::numeric_limits<std::int32_t>::max();
    if (number.is_number_unsigned())
    {
        const auto v = number.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(highest) ? highest : static_cast<std::int32_t>(v);
    }
    if (number.is_number_integer())
    {
        const auto v = number.get<std::int64_t>();
        return v < lowest ? lowest : v > highest ? highest : static_cast<std::int32_t>(v);
    }
    const double v = std::trunc(number.get<double>());
    return v < lowest ? lowest : v > highest ? highest : static_cast<std::int32_t>(v);
}

// The stored record; a key of the wrong type reads as the empty value of its kind.
void readRecord(const Json& stored, PresetManager& presets)
{
    auto& record = presets.currentRecord;
    if (const auto* name = entry(stored, "Name"))
        record.name = name->is_string() ? name->get<std::string>() : std::string();
    if (const auto* path = entry(stored, "Path"))
        record.path = path->is_string() ? path->get<std::string>() : std::string();
    if (const auto* type = entry(stored, "Type"))
        record.type = static_cast<Preset::Type>(type->is_number() ? toInt32(*type) : 0);
    if (const auto* modified = entry(stored, "Modified"))
        presets.modified = modified->is_boolean() && modified->get<bool>();
}
} // namespace

Json PluginState::toJson(PresetManager& presets)
{
    Json json = presets.getPresetJson(presets.currentRecord.categories);
    auto& record = json["Preset"];
    record["Name"] = presets.currentRecord.name;
    record["Path"] = presets.currentRecord.path;
    record["Type"] = static_cast<std::uint32_t>(presets.currentRecord.type);
    record["Modified"] = presets.modified.load() || presets.historyModified.load();

    const auto& list = *presets.getParameterList();
    for (auto* p : list.extraParameters)
        json[p->ID] = static_cast<double>(p->getRawValue());
    for (auto* text : list.extraStringParameters)
        json[text->ID] = text->value;
    return json;
}

std::vector<std::uint8_t> PluginState::save(PresetManager& presets)
{
    // Replacing, not throwing: a preset named by a file name that is not UTF-8 must not end the host.
    const std::string text = toJson(presets).dump(-1, ' ', false, Json::error_handler_t::replace);
    return StateCodec::encode(text);
}

bool PluginState::load(const void* data, std::size_t size, PresetManager& presets)
{
    // Parsed without exceptions or recursion per level; moved, never copied.
    Json json = Json::parse(StateCodec::decode(data, size), nullptr, false, false);
    if (json.is_discarded()) return false;
    apply(json, presets);
    return true;
}

void PluginState::apply(const Json& json, PresetManager& presets)
{
    presets.loadJsonPreset(json);

    const bool isObject = json.is_object();
    const auto& list = *presets.getParameterList();
    for (auto* p : list.extraParameters)
    {
        const Json* stored = isObject ? entry(json, p->ID.c_str()) : nullptr;
        p->setValue(stored != nullptr && stored->is_number() ? stored->get<float>() : p->defaultValue);
    }
    for (auto* text : list.extraStringParameters)
    {
        const Json* stored = isObject ? entry(json, text->ID.c_str()) : nullptr;
        text->setValue(stored != nullptr && stored->is_string() ? stored->get<std::string>()
                                                                : text->defaultValue);
    }

    if (const Json* stored = isObject ? entry(json, "Preset") : nullptr)
    {
        if (stored->is_object()) readRecord(*stored, presets);
        const std::string path = presets.currentRecord.path;
        presets.selectPreset(path, presets.currentRecord.type);
    }

    presets.stateLoaded = true;
    if (presets.stateListener != nullptr) presets.stateListener->onStateLoaded(true, true);
}
} // namespace Korvel::DSP
