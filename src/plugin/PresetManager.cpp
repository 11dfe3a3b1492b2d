/*
 * Keeps an instance's presets and banks, tracks which are chosen, and writes the current parameter
 * values out as preset JSON. The presets are owned by factoryPresets and userPresets, while
 * presets is a sorted view of plain pointers into both, so a preset added with addPreset shows up
 * only after sortPresets has rebuilt that view. Selecting and filtering both read the view.
 * Choosing a preset changes only the selection fields; parameter values are set by
 * loadDefaultPreset and read by getPresetJson.
 */
#include "plugin/PresetManager.h"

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

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace Korvel::DSP
{
PresetManager::PresetManager(std::shared_ptr<ParameterList> list, std::string presetExtension,
                             std::vector<std::string> categories)
    : extension(std::move(presetExtension)), presetCategories(std::move(categories))
{
    initParameterList(std::move(list));
    banks.push_back(std::make_unique<PresetBank>("All", PresetBank::kAll));
    banks.push_back(std::make_unique<PresetBank>("User", PresetBank::kUser));
    banks.push_back(std::make_unique<PresetBank>("Favorites", PresetBank::kFavorites));
    // Banks and presets are held through unique_ptr, so plain pointers such as this one stay valid
    // when the owning vectors grow.
    selectedBank = banks.front().get();
    factoryPresets.push_back(std::make_unique<Preset>(
        Preset::BuiltIn, "Default", "", std::vector<std::string>{}, std::vector<std::string>{}));
    currentPreset = factoryPresets.front().get();
    // A copy, not a second pointer: it still describes the preset after currentPreset has been set
    // to null.
    currentRecord = *currentPreset;
}

std::string PresetManager::getExtension()
{
    return extension;
}

void PresetManager::addBank(std::string name)
{
    // Names are unique across fixed and folder banks, so a folder called "User" adds nothing and
    // the fixed bank keeps its kUser index.
    for (const auto& bank : banks)
        if (bank->name == name) return;
    banks.push_back(std::make_unique<PresetBank>(std::move(name), PresetBank::kFolder));
}

void PresetManager::addPreset(Preset::Type type, std::string name, std::string absolutePath,
                              std::string relativePath, std::vector<std::string> presetBanks)
{
    // Other types are ignored without a report; the built-in preset is made only in the
    // constructor.
    if (type != Preset::Factory && type != Preset::User) return;
    // A "Categories" value that is not an array of strings lists the preset without categories.
    std::vector<std::string> categories;
    // The file is read here just for its categories, and no parameter changes. A missing or broken
    // file yields null, which is not an object, so the preset is still listed, without categories.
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

void PresetManager::sortPresets()
{
    // Rebuilt from nothing, so calling this again never lists a preset twice. The presets
    // themselves do not move, and currentPreset stays valid, but an index taken before the sort
    // may now mean another preset.
    presets.clear();
    for (const auto& p : factoryPresets)
        presets.push_back(p.get());
    for (const auto& p : userPresets)
        presets.push_back(p.get());
    std::sort(presets.begin(), presets.end(), Preset::compare);
}

void PresetManager::clearUserPresets()
{
    // If the current preset is a user preset the selection becomes null, while currentRecord keeps
    // its copy of the data.
    for (const auto& p : userPresets)
        if (p.get() == currentPreset) currentPreset = nullptr;
    userPresets.clear();
    std::erase_if(presets, [](const Preset* p) { return p->type == Preset::User; });
}

std::vector<Preset*> PresetManager::getFilteredPresets() const
{
    // With no bank selected the filter behaves as if "All" were.
    const std::string bankName = selectedBank != nullptr ? selectedBank->name : "All";
    const auto contains = [](const std::vector<std::string>& list, const std::string& item)
    { return std::find(list.begin(), list.end(), item) != list.end(); };
    std::vector<Preset*> result;
    for (auto* p : presets)
    {
        // The bank is matched by name with no special case for "All": a preset appears there only
        // if its own list contains that name.
        if (!contains(p->banks, bankName)) continue;
        if (!searchText.empty() && !StringHelper::contains(p->name, searchText)) continue;
        // One shared category is enough. With "Bass" and "Lead" selected, a preset tagged only
        // "Lead" passes. No selected category means no category test.
        if (!selectedCategories.empty() &&
            std::none_of(selectedCategories.begin(), selectedCategories.end(),
                         [&](const std::string& c) { return contains(p->categories, c); }))
            continue;
        result.push_back(p);
    }
    return result;
}

void PresetManager::setSelectedPreset(int index)
{
    // The index counts within presets, not within the result of getFilteredPresets. The negative
    // test comes first because the cast would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<std::size_t>(index) >= presets.size())
    {
        // Only the pointer is cleared; currentRecord and modified keep their earlier values.
        currentPreset = nullptr;
        return;
    }
    currentPreset = presets[static_cast<std::size_t>(index)];
    currentRecord = *currentPreset;
    modified = false;
}

void PresetManager::selectPreset(const std::string& path, Preset::Type type)
{
    // The first match in sorted order wins. Path and type must both match, since a factory and a
    // user preset may share a relative path. Without a match, -1 goes to setSelectedPreset, which
    // clears the selection.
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

nlohmann::ordered_json PresetManager::getPresetJson(const std::vector<std::string>& categories)
{
    // Starts as null and turns into an object at the first key written, so with nothing to write
    // the result stays null.
    nlohmann::ordered_json json;
    if (!categories.empty()) json["Categories"] = categories;

    for (auto* p : parameterList->parameters)
    {
        if (!p->isSavedInPreset) continue;
        const float raw = p->getRawValue();
        // Parameters with discrete values are rounded, not truncated, so a raw 2.9999 counts as 3.
        // Float parameters are written from raw instead.
        const float whole = std::round(raw);
        // The parameter's class decides the JSON type. For a fraction the raw value is an index,
        // and the value it points to is what gets written. A parameter of none of these classes is
        // left out.
        if (dynamic_cast<FloatParameter*>(p) != nullptr)
            json[p->ID] = static_cast<double>(raw);
        else if (dynamic_cast<BoolParameter*>(p) != nullptr)
            json[p->ID] = whole != 0.0f;
        else if (auto* fraction = dynamic_cast<FractionParameter*>(p))
            json[p->ID] = static_cast<double>(fraction->fractions.at(static_cast<std::size_t>(whole)).value);
        else if (dynamic_cast<IntParameter*>(p) != nullptr)
            json[p->ID] = static_cast<long long>(whole);
        else if (auto* choice = dynamic_cast<ChoiceParameter*>(p))
        {
            // Must come before the next line: size() - 1 on an empty list would wrap round to a
            // huge number.
            if (choice->choices.empty()) continue;
            const float last = static_cast<float>(choice->choices.size() - 1);
            // NaN is caught first because clamp would let it through to the cast. With three
            // choices last is 2, so a raw 1.6 rounds to 2 and a raw 5 is clamped to 2. The
            // choice's text is stored, not its index.
            const float index = std::isnan(whole) ? 0.0f : std::clamp(whole, 0.0f, last);
            json[p->ID] = choice->choices[static_cast<std::size_t>(index)];
        }
    }
    // Text and array parameters are written without an isSavedInPreset test.
    for (auto* text : parameterList->stringParameters)
        json[text->ID] = text->value;
    for (auto* array : parameterList->stringArrayParameters)
        json[array->ID] = array->valueTexts;
    return json;
}

nlohmann::ordered_json PresetManager::getJsonFromFile(const std::string& path)
{
    if (path.empty()) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // No exceptions: a broken file must not end the host.
    auto json = nlohmann::ordered_json::parse(std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>(), nullptr, false, false);
    // A failed parse gives a discarded value, which is turned into null here, so callers see the
    // same result as for a file that could not be opened.
    return json.is_discarded() ? nlohmann::ordered_json() : json;
}
} // namespace Korvel::DSP
