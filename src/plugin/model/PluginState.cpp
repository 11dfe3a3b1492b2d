/*
 * Turns the preset manager's values and current record into one JSON object and back. Saving
 * builds the object, dumps it and encodes the text; loading decodes, parses and applies in that
 * order, and stops before touching the manager when the parse is discarded. Applying sets the
 * preset parameters first, then the extra ones, then the selection, and tells the listener last,
 * so that it finds the whole state in place. Parsing goes through a builder of its own that avoids
 * a key search for each member read.
 */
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
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvel::DSP
{
namespace
{
using Json = nlohmann::ordered_json;

// Null means the key is missing. A member that holds JSON null still gives a pointer, so callers
// check the type before they read it.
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
    // Tested first because is_number_integer is also true for unsigned numbers, and a large one
    // read as a signed 64-bit number could turn negative.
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
    // The fraction is dropped towards zero and the range is checked while still a double, because
    // converting a double that does not fit to an integer is undefined: 2.9 gives 2 and 1e12 gives
    // 2147483647.
    const double v = std::trunc(number.get<double>());
    return v < lowest ? lowest : v > highest ? highest : static_cast<std::int32_t>(v);
}

// nlohmann's own building of the parsed value, but an object's members are appended as they come and
// equal keys joined once the object ends, where its ordered object looked every key up along the members
// read before it.
class OrderedBuilder
{
public:
    explicit OrderedBuilder(Json& target) : root(target) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return add(value); }
    bool string(Json::string_t& value) { return add(std::move(value)); }
    bool binary(Json::binary_t& value) { return add(std::move(value)); }
    bool start_object(std::size_t)
    {
        // The pointer stays good while the object is open: its parent gets no further element or
        // member until this object ends, so the parent's storage does not move.
        open.push_back(place(Json::value_t::object));
        return true;
    }
    bool key(Json::string_t& name)
    {
        auto& members = open.back()->get_ref<Json::object_t&>();
        // The member is appended with a null placeholder, and the value event that follows fills
        // it through the member pointer. Equal keys may stand side by side until end_object.
        members.emplace_back(std::move(name), nullptr);
        member = &members.back().second;
        return true;
    }
    bool end_object()
    {
        // Joined before the pop, while the object is still on top of the stack. By now its
        // children are closed, so no pointer in open leads into the members that may be replaced.
        joinEqualKeys(open.back()->get_ref<Json::object_t&>());
        open.pop_back();
        return true;
    }
    bool start_array(std::size_t)
    {
        open.push_back(place(Json::value_t::array));
        return true;
    }
    bool end_array()
    {
        open.pop_back();
        return true;
    }
    template <typename Exception> bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

private:
    template <typename Value> Json* place(Value&& value)
    {
        // With nothing open, the value is the outermost one, whether a container or a plain value,
        // and becomes the root.
        if (open.empty())
        {
            root = Json(std::forward<Value>(value));
            return &root;
        }
        if (open.back()->is_array())
        {
            auto& items = open.back()->get_ref<Json::array_t&>();
            items.emplace_back(std::forward<Value>(value));
            return &items.back();
        }
        *member = Json(std::forward<Value>(value));
        return member;
    }
    template <typename Value> bool add(Value&& value)
    {
        place(std::forward<Value>(value));
        return true;
    }

    // As the ordered object's look-up made them: an equal key's value goes to the first one's place.
    static void joinEqualKeys(Json::object_t& members)
    {
        if (members.size() < 2) return;
        std::vector<bool> keep(members.size(), true);
        bool joined = false;
        {
            std::unordered_map<std::string_view, Json*> first;
            first.reserve(members.size());
            std::size_t i = 0;
            for (auto& [name, value] : members)
            {
                // A key seen before leaves the map unchanged and gives the first member's value,
                // which the later value then overwrites: {"a":1,"b":2,"a":3} ends as
                // {"a":3,"b":2}. The map's keys are views of the names in members, so it must be
                // gone before members is replaced below.
                const auto [at, isNew] = first.emplace(name, &value);
                if (!isNew)
                {
                    *at->second = std::move(value);
                    keep[i] = false;
                    joined = true;
                }
                ++i;
            }
        }
        if (!joined) return;
        // Rare (a hand-made text): the members kept are copied into a new object.
        Json::object_t kept;
        std::size_t i = 0;
        for (auto& [name, value] : members)
            if (keep[i++]) kept.emplace_back(name, std::move(value));
        members = std::move(kept);
    }

    Json& root;
    std::vector<Json*> open;
    Json* member = nullptr;
};

// The stored record; a key of the wrong type reads as the empty value of its kind.
void readRecord(const Json& stored, PresetManager& presets)
{
    // A missing key leaves the field as it was before the load; a wrongly typed one is reset, a
    // "Type" that is not a number becoming 0, the built-in type.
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
    // This reference must not be used after the loops below start adding members: an ordered
    // object keeps them in a vector, which may move them as it grows.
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

Json PluginState::parse(std::string_view text)
{
    Json json;
    OrderedBuilder builder(json);
    // The true asks for the end of the text after the value, so trailing characters fail the
    // parse. A failed parse leaves a half-built tree in json, which is dropped for a discarded
    // value.
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, true, false))
        return Json(Json::value_t::discarded);
    return json;
}

bool PluginState::load(const void* data, std::size_t size, PresetManager& presets)
{
    // Parsed without exceptions or recursion per level; moved, never copied.
    Json json = parse(StateCodec::decode(data, size));
    if (json.is_discarded()) return false;
    apply(json, presets);
    return true;
}

void PluginState::apply(const Json& json, PresetManager& presets)
{
    // Sets the parameters without notifying the listener or changing the selection; both follow
    // below.
    presets.loadJsonPreset(json);

    const bool isObject = json.is_object();
    const auto& list = *presets.getParameterList();
    for (auto* p : list.extraParameters)
    {
        const Json* stored = isObject ? entry(json, p->ID.c_str()) : nullptr;
        // A number written without a fraction is accepted too; any other type gives the default.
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
        // A "Preset" that is not an object leaves the record alone, and the selection is then
        // looked up from the record already held.
        if (stored->is_object()) readRecord(*stored, presets);
        // Copied because a successful selection overwrites currentRecord, and with it the string
        // that the argument would refer to.
        const std::string path = presets.currentRecord.path;
        presets.selectPreset(path, presets.currentRecord.type);
    }

    // Set here as well because selectPreset, which also sets it, is skipped when there is no
    // "Preset" member.
    presets.stateLoaded = true;
    if (presets.stateListener != nullptr) presets.stateListener->onStateLoaded(true, true);
}
} // namespace Korvel::DSP
