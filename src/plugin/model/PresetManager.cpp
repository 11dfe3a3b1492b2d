/*
 * Keeps the lists of presets and banks, filters and selects among them, and moves parameter values
 * between the parameter list and preset JSON. The factory and user lists own the presets, while
 * the sorted list holds plain pointers to them, so presets that were added show up there after
 * sortPresets, and scanFavorites must come later still because it marks entries of the sorted
 * list. The current preset is a pointer that may be null; the current record is a copy that
 * outlives it. Loading a preset reads its file, sets the parameters and then tells the state
 * listener.
 */
#include "plugin/model/PresetManager.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringHelper.h"
#include "dsp/framework/StringParameter.h"

#include "plugin/model/DirectoryManager.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace Korvel::DSP
{
// The default preset goes into the owning list alone here; sortPresets carries it into the sorted
// list.
PresetManager::PresetManager(std::shared_ptr<ParameterList> list, std::string presetExtension,
                             std::vector<std::string> categories)
    : extension(std::move(presetExtension)), presetCategories(std::move(categories))
{
    initParameterList(std::move(list));
    banks.push_back(std::make_unique<PresetBank>("All", PresetBank::kAll));
    banks.push_back(std::make_unique<PresetBank>("User", PresetBank::kUser));
    banks.push_back(std::make_unique<PresetBank>("Favorites", PresetBank::kFavorites));
    // The pointer survives later calls to addBank, because the vector holds owning pointers and
    // the banks themselves do not move when it grows.
    selectedBank = banks.front().get();
    factoryPresets.push_back(std::make_unique<Preset>(
        Preset::BuiltIn, "Default", "", std::vector<std::string>{}, std::vector<std::string>{}));
    currentPreset = factoryPresets.front().get();
    currentRecord = *currentPreset;
}

std::string PresetManager::getExtension()
{
    return extension;
}

void PresetManager::addBank(std::string name)
{
    // Names are unique, the fixed banks included, so a folder called "User" adds no second bank
    // and its presets appear in the fixed one.
    for (const auto& bank : banks)
        if (bank->name == name) return;
    banks.push_back(std::make_unique<PresetBank>(std::move(name), PresetBank::kFolder));
}

void PresetManager::addPreset(Preset::Type type, std::string name, std::string absolutePath,
                              std::string relativePath, std::vector<std::string> presetBanks)
{
    // The constructor makes the one built-in preset, so that type is not accepted here.
    if (type != Preset::Factory && type != Preset::User) return;
    // A "Categories" value that is not an array of strings lists the preset without categories.
    std::vector<std::string> categories;
    // A file that cannot be read or parsed gives null, and the preset is still listed, without
    // categories.
    const auto json = getJsonFromFile(absolutePath);
    if (json.is_object())
    {
        const auto found = json.find("Categories");
        if (found != json.end() && found->is_array() &&
            std::all_of(found->begin(), found->end(), [](const auto& e) { return e.is_string(); }))
            for (const auto& e : *found)
                categories.push_back(e.template get<std::string>());
    }
    auto preset = std::make_unique<Preset>(type, std::move(name), std::move(relativePath),
                                           std::move(presetBanks), std::move(categories));
    (type == Preset::Factory ? factoryPresets : userPresets).push_back(std::move(preset));
}

// Rebuilds the sorted list from the two owning lists. Indices passed to setSelectedPreset refer to
// this order, so one taken before a sort may name another preset afterwards. Presets whose names
// differ in case alone come in no fixed order.
void PresetManager::sortPresets()
{
    presets.clear();
    for (const auto& p : factoryPresets)
        presets.push_back(p.get());
    for (const auto& p : userPresets)
        presets.push_back(p.get());
    std::sort(presets.begin(), presets.end(), Preset::compare);
}

void PresetManager::clearUserPresets()
{
    // The current preset is about to be destroyed if it is a user preset, so the pointer is
    // cleared first. The current record keeps its name, path and type, by which selectPreset can
    // find it again after a new scan.
    for (const auto& p : userPresets)
        if (p.get() == currentPreset) currentPreset = nullptr;
    // Unlist before destroying: the filter reads each preset's type.
    std::erase_if(presets, [](const Preset* p) { return p->type == Preset::User; });
    userPresets.clear();
}

// A preset must pass the bank, the search text and the category test; an empty search or category
// selection lets it through. Selected categories are alternatives: with "Bass" and "Lead"
// selected, a preset tagged just "Lead" stays and one without categories drops out. The pointers
// returned are not owned, and those to user presets end with clearUserPresets.
std::vector<Preset*> PresetManager::getFilteredPresets() const
{
    // Without a selected bank the name "All" applies, which the Preset constructors put in the
    // banks of each preset.
    const std::string bankName = selectedBank != nullptr ? selectedBank->name : "All";
    const auto contains = [](const std::vector<std::string>& list, const std::string& item)
    { return std::find(list.begin(), list.end(), item) != list.end(); };
    std::vector<Preset*> result;
    for (auto* p : presets)
    {
        if (!contains(p->banks, bankName)) continue;
        if (!searchText.empty() && !StringHelper::contains(p->name, searchText)) continue;
        if (!selectedCategories.empty() &&
            std::none_of(selectedCategories.begin(), selectedCategories.end(),
                         [&](const std::string& c) { return contains(p->categories, c); }))
            continue;
        result.push_back(p);
    }
    return result;
}

// Moves the selection without loading values or telling the listener.
void PresetManager::setSelectedPreset(int index)
{
    // An index out of range, such as the -1 from selectPreset, clears the pointer but keeps the
    // record, so a state whose preset is not listed still shows the name it was saved with.
    if (index < 0 || static_cast<std::size_t>(index) >= presets.size())
    {
        currentPreset = nullptr;
        return;
    }
    currentPreset = presets[static_cast<std::size_t>(index)];
    currentRecord = *currentPreset;
    modified = false;
}

// Path and type are both needed for a match, because paths are relative to the folder of the type
// and the same one can occur among factory and user presets.
void PresetManager::selectPreset(const std::string& path, Preset::Type type)
{
    int found = -1;
    for (std::size_t i = 0; i < presets.size(); ++i)
        if (presets[i]->path == path && presets[i]->type == type)
        {
            found = static_cast<int>(i);
            break;
        }
    setSelectedPreset(found);
    stateLoaded = true;
}

void PresetManager::selectAndLoadPreset(Preset* preset, bool force)
{
    // Choosing the current preset again does nothing unless forced, which leaves edited values
    // alone; force loads the stored values over them. The pointer is kept, so it must be to a
    // preset this manager owns.
    if (preset == nullptr || (!force && preset == currentPreset)) return;
    currentPreset = preset;
    currentRecord = *preset;
    modified = false;
    if (preset->type == Preset::BuiltIn)
    {
        loadDefaultPreset();
        return;
    }
    if (directoryManager == nullptr) return;
    const auto json = getJsonFromFile(directoryManager->getPresetAbsolutePath(preset->path, preset->type));
    // Null stands for a file that is missing, unreadable or not JSON. The parameters then keep
    // their values and the listener is not called, although the selection has already moved.
    if (json.is_null()) return;
    loadJsonPreset(json);
    stateLoaded = true;
    if (stateListener != nullptr) stateListener->onStateLoaded(true, true);
}

// Resets the preset parameters, including those that are not saved in presets. The list's extra
// parameters, which PluginState stores, are not walked here.
void PresetManager::loadDefaultPreset()
{
    for (auto* p : parameterList->parameters)
        p->setValue(p->defaultValue);
    for (auto* text : parameterList->stringParameters)
        text->setValue(text->defaultValue);
    for (auto* array : parameterList->stringArrayParameters)
        array->setValues(array->defaultValues);
    stateLoaded = true;
    if (stateListener != nullptr) stateListener->onStateLoaded(true, true);
}

namespace
{
// Writes an ordered object's members as `json[key] = value` would, without its look-up along every member
// written so far (a whole preset's some 340 members made that a search of 57,000 comparisons).
class ObjectWriter
{
public:
    // The target must start without members: a key already in it is unknown to positions and would
    // be appended a second time.
    explicit ObjectWriter(nlohmann::ordered_json& target) : json(target) {}

    template <typename Value>
    void set(const std::string& key, Value&& value)
    {
        // As operator[] does: a null value becomes an object at its first member.
        if (json.is_null()) json = nlohmann::ordered_json::object();
        auto& members = json.get_ref<nlohmann::ordered_json::object_t&>();
        // An equal key replaces the value at its first place, keeping the order. Positions are
        // stored as indices because the vector may move its members when it grows, which would
        // break pointers.
        if (const auto at = positions.find(key); at != positions.end())
        {
            (members.begin() + static_cast<std::ptrdiff_t>(at->second))->second = std::forward<Value>(value);
            return;
        }
        // Recorded before the append, when the size is still the index that the new member gets.
        positions.emplace(key, members.size());
        members.emplace_back(key, nlohmann::ordered_json(std::forward<Value>(value)));
    }

private:
    nlohmann::ordered_json& json;
    std::unordered_map<std::string, std::size_t> positions;
};
} // namespace

nlohmann::ordered_json PresetManager::getPresetJson(const std::vector<std::string>& categories)
{
    nlohmann::ordered_json json;
    ObjectWriter out(json);
    if (!categories.empty()) out.set("Categories", categories);

    for (auto* p : parameterList->parameters)
    {
        // A parameter left out here has no member in the JSON, so loadJsonPreset gives it its
        // default.
        if (!p->isSavedInPreset) continue;
        const float raw = p->getRawValue();
        // Parameters with steps are written from the nearest whole number: a raw value of 1.6
        // counts as 2.
        const float whole = std::round(raw);
        // Widening a float to double is exact, so the value read back is the same float, although
        // 0.1 appears in the file as 0.10000000149011612.
        if (p->as<FloatParameter>() != nullptr)
            out.set(p->ID, static_cast<double>(raw));
        else if (p->as<BoolParameter>() != nullptr)
            out.set(p->ID, whole != 0.0f);
        else if (auto* fraction = p->as<FractionParameter>())
            out.set(p->ID, static_cast<double>(fraction->fractions.at(static_cast<std::size_t>(whole)).value));
        else if (p->as<IntParameter>() != nullptr)
            out.set(p->ID, static_cast<long long>(whole));
        else if (auto* choice = p->as<ChoiceParameter>())
        {
            // With no choices there is no text to store, and the size minus one below would wrap
            // round to a huge number.
            if (choice->choices.empty()) continue;
            const float last = static_cast<float>(choice->choices.size() - 1);
            // NaN is caught first because clamp would pass it on, and converting it to an index is
            // undefined. With three choices a raw value of 7 is held at 2, the last one.
            const float index = std::isnan(whole) ? 0.0f : std::clamp(whole, 0.0f, last);
            out.set(p->ID, choice->choices[static_cast<std::size_t>(index)]);
        }
    }
    for (auto* text : parameterList->stringParameters)
        out.set(text->ID, text->value);
    for (auto* array : parameterList->stringArrayParameters)
        out.set(array->ID, array->valueTexts);
    return json;
}

// Replaces the values of the whole list rather than merging: a parameter whose member is missing
// or of the wrong type goes to its default. The selection and the listener are left to the
// callers.
void PresetManager::loadJsonPreset(const nlohmann::ordered_json& json)
{
    // The members by key, looked at once: finding each parameter's member in the ordered object walked
    // the members before it. The first of equal keys, as find gives.
    std::unordered_map<std::string_view, const nlohmann::ordered_json*> members;
    // For a value that is not an object the map stays empty, and the look-ups below then find
    // nothing.
    if (json.is_object())
    {
        members.reserve(json.size());
        for (const auto& [key, value] : json.get_ref<const nlohmann::ordered_json::object_t&>())
            members.emplace(key, &value);
    }
    // The map's keys are views of the strings inside json, which the caller keeps alive for the
    // whole call.
    const auto entry = [&](const std::string& id) -> const nlohmann::ordered_json*
    {
        const auto found = members.find(id);
        return found != members.end() ? found->second : nullptr;
    };

    for (auto* p : parameterList->parameters)
    {
        float v = p->defaultValue;
        if (const auto* e = entry(p->ID))
        {
            if (p->as<FloatParameter>() != nullptr)
            {
                if (e->is_number()) v = e->get<float>();
            }
            else if (p->as<BoolParameter>() != nullptr)
            {
                // Just true and false count; a 0 or 1 in the file gives the default.
                if (e->is_boolean()) v = e->get<bool>() ? 1.0f : 0.0f;
            }
            else if (auto* fraction = p->as<FractionParameter>())
            {
                // Stored as the fraction's value; only a floating-point number is one.
                if (e->is_number_float())
                {
                    // The file holds the fraction's value, while the raw value is an index into
                    // the fractions, so the function converts v in place as an array of one.
                    // getPresetJson writes the value as a double, so even 1 is stored as 1.0 and
                    // passes the test above.
                    v = e->get<float>();
                    if (fraction->valueToRatioFunction)
                        fraction->valueToRatioFunction(p->minValue, p->maxValue, &v, 1);
                }
            }
            else if (p->as<IntParameter>() != nullptr)
            {
                if (e->is_number()) v = e->get<float>();
            }
            else if (p->as<ChoiceParameter>() != nullptr)
            {
                // Choices are stored by their text, so a number in the file is not taken as an
                // index and gives the default.
                if (e->is_string() && p->valueFromStringFunction)
                    v = p->valueFromStringFunction(e->get<std::string>());
            }
        }
        p->setValue(v);
    }

    for (auto* text : parameterList->stringParameters)
    {
        const auto* e = entry(text->ID);
        text->setValue(e != nullptr && e->is_string() ? e->get<std::string>() : text->defaultValue);
    }

    for (auto* array : parameterList->stringArrayParameters)
    {
        std::vector<StringArrayParameter::Value> chosen;
        const auto* e = entry(array->ID);
        // The first element decides whether the array is read at all; later elements that are not
        // strings are skipped one by one.
        if (e != nullptr && e->is_array() && !e->empty() && e->front().is_string())
        {
            const auto all = array->getAllValues();
            for (const auto& item : *e)
            {
                if (!item.is_string()) continue;
                const auto& text = item.get_ref<const std::string&>();
                // Texts are matched exactly against the values the parameter offers, and unknown
                // ones are dropped. The result follows the file's order: with "A" and "B" on
                // offer, ["B", 5, "X", "A"] gives B and A.
                const auto match =
                    std::find_if(all.begin(), all.end(), [&](const auto& v) { return v.text == text; });
                if (match != all.end()) chosen.push_back(*match);
            }
        }
        // When nothing matched or the member is missing, setValues receives an empty list.
        array->setValues(chosen);
    }
}

// Returns null for an empty path, a file that cannot be opened or read, and a text that is not
// JSON. A file holding the JSON value null looks the same to callers.
nlohmann::ordered_json PresetManager::getJsonFromFile(const std::string& path)
{
    if (path.empty()) return nullptr;
    // C streams: the C++ file stream throws on a read error (a folder, a failing disk) whatever its mask.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::string text;
    char chunk[16384];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        text.append(chunk, n);
    // Asked before fclose, after which the stream may not be used. fread gives 0 both at the end
    // and on an error, and without this test a text cut short by an error would go on to the
    // parser.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return nullptr;
    // No exceptions: a broken file must not end the host.
    auto json = nlohmann::ordered_json::parse(text, nullptr, false, false);
    if (json.is_discarded())
        return nullptr;
    return json; // moved: a copy would recurse once per nesting level and can exhaust the stack

}

// Writes the whole text to a temporary file and renames it over the target, so a write that fails
// leaves the old preset in place. Returns true once the rename has succeeded.
bool PresetManager::saveJsonToPath(const nlohmann::ordered_json& json, const std::string& path)
{
    // The system calls stop at a zero byte, so a path containing one would name a different file.
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    const std::filesystem::path target(path);
    // A path ending in a separator names a folder and leaves nothing to write to.
    if (!target.has_filename()) return false;
    // Invalid UTF-8 (a name from a foreign file system) is replaced rather than thrown over.
    const std::string text =
        json.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    // The temporary file sits beside the target so the rename stays on one file system; it is hidden and
    // lacks the preset extension, so a scan never lists it.
    static std::atomic<unsigned> counter{0};
    const auto folder = target.parent_path();
    std::string temporary;
    int fd = -1;
    // A name already taken moves on to the next counter value, up to 100 tries; any other error
    // ends the save at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        std::string name(".");
        name.append(target.filename().string());
        // The process number separates programs that save into the same folder, and the shared
        // counter separates saves within one process. For "Lead.krvlvlt", process 812 and counter
        // 3 the name is ".Lead.krvlvlt.812-3.tmp".
        name.append(".").append(std::to_string(getpid()));
        name.append("-").append(std::to_string(counter.fetch_add(1))).append(".tmp");
        temporary = (folder / name).string();
        // O_EXCL makes the call fail when the name exists, so a file or link already there is not
        // written through.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool written = true;
    // One write may take just part of the text: after 4096 of 10000 bytes the next call starts at
    // byte 4096. An interrupted call is repeated, and a result of 0 counts as failure, so the loop
    // cannot spin without progress.
    for (std::size_t done = 0; written && done < text.size();)
    {
        const auto n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            written = false;
    }
    // The data is flushed before the rename; otherwise a crash could leave the target's name on a
    // file whose contents never reached the disk.
    written = written && ::fsync(fd) == 0;
    // close stands first so that it runs even when the writing failed; the other way round the
    // descriptor would stay open.
    written = ::close(fd) == 0 && written;
    // The rename is tried only after a complete write, and it replaces an existing target in one
    // step. On either failure the temporary file is removed.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Marks the listed presets that the favourites file names. The sorted list must be filled first,
// and entries that match no listed preset are ignored.
void PresetManager::scanFavorites()
{
    if (directoryManager == nullptr) return;
    const auto json = getJsonFromFile(directoryManager->getUserPersistentFilePath());
    if (!json.is_object()) return;
    const auto favorites = json.find("Favorites");
    if (favorites == json.end()) return;
    // An array gives its elements, an object its member values, any other value itself once, null nothing.
    for (const auto& element : *favorites)
    {
        // A missing "Type" means factory. The number is held in 64 bits so that a large one cannot
        // wrap into a valid type: 4294967297 cut to 32 bits would read as 1.
        std::int64_t type = Preset::Factory;
        std::string path;
        if (element.is_object())
        {
            // A wrongly typed "Type" or "Path" skips the entry; "Name" takes no part in matching.
            if (const auto t = element.find("Type"); t != element.end())
            {
                if (t->is_number_integer())
                    type = t->get<std::int64_t>();
                else if (t->is_number_float())
                {
                    const double d = t->get<double>();
                    // The range is checked before the cast, which is undefined for values that do
                    // not fit. Written as a negated test it also turns NaN away. The bounds leave
                    // room for the fraction to be cut off: 2147483647.9 passes and becomes
                    // 2147483647.
                    if (!(d > -2147483649.0 && d < 2147483648.0)) continue;
                    type = static_cast<std::int64_t>(d);
                }
                else
                    continue;
            }
            if (const auto found = element.find("Path"); found != element.end())
            {
                if (!found->is_string()) continue;
                path = found->get<std::string>();
            }
        }
        for (auto* p : presets)
            if (p->path == path && static_cast<std::int64_t>(p->type) == type)
            {
                p->favorite = true;
                // The bank name is what getFilteredPresets looks for; the flag is what
                // saveUserData writes from.
                p->banks.push_back("Favorites");
                break;
            }
    }
}

bool PresetManager::saveUserData()
{
    // Stays null when there are no favourites, so the file then holds just "null", which
    // scanFavorites reads as an empty selection. The first favourite turns it into an object with
    // an array.
    nlohmann::ordered_json json;
    for (const auto* p : presets)
        if (p->favorite)
            json["Favorites"].push_back(nlohmann::ordered_json{
                {"Name", p->name}, {"Type", static_cast<int>(p->type)}, {"Path", p->path}});
    if (directoryManager == nullptr) return false;
    const auto path = directoryManager->getUserPersistentFilePath();
    return !path.empty() && saveJsonToPath(json, path);
}

// Makes a typed name usable as a file name: " My/Pad?. " becomes "My-Pad-". The result is empty
// when the input has nothing but spaces, dots and control characters.
std::string PresetManager::cleanPresetName(const std::string& typedName)
{
    std::string name;
    for (const char c : typedName)
    {
        // Compared as unsigned, because where char is signed the bytes of a UTF-8 character are
        // negative and would be dropped as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) continue;
        // Separators and what Windows and macOS file systems refuse; a dash keeps the words apart.
        const bool refused = std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        name.push_back(refused ? '-' : c);
    }
    const auto trim = [](std::string& s)
    {
        // Leading dots would hide the file on Unix systems, and Windows drops dots and spaces at
        // the end of a name.
        const auto isEdge = [](char c) { return c == ' ' || c == '.'; };
        while (!s.empty() && isEdge(s.back()))
            s.pop_back();
        std::size_t start = 0;
        while (start < s.size() && isEdge(s[start]))
            ++start;
        s.erase(0, start);
    };
    trim(name);
    // The limit counts bytes, not characters, so a name with accented letters reaches it sooner.
    if (name.size() > kMaxPresetNameLength)
    {
        // Cut before a UTF-8 continuation byte, never inside a character.
        std::size_t end = kMaxPresetNameLength;
        // name[end] is the first byte to be cut off. If it continues a character, end moves back
        // to that character's first byte and the whole character goes, so a two-byte character
        // across the limit shortens the name by one more byte.
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        name.resize(end);
        // The cut can leave a space or a dot at the new end, so the name is trimmed again.
        trim(name);
    }
    return name;
}
} // namespace Korvel::DSP
