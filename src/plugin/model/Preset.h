#pragma once

#include "dsp/framework/StringHelper.h"
#include "plugin/model/PresetObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvel::DSP
{
class Preset : public PresetObject
{
public:
    // Stored in the favourites file and the plug-in state as these numbers.
    enum Type : std::int32_t
    {
        BuiltIn = 0, // the default preset, no file
        Factory = 1,
        User = 2,
    };

    // A temporary record: "Default", factory type, in the "All" bank only.
    Preset() : PresetObject("Default"), banks{"All"} {}
    // Every preset is in "All", then the given banks, then "User" for a user preset.
    Preset(Type presetType, std::string presetName, std::string presetPath,
           std::vector<std::string> presetBanks, std::vector<std::string> presetCategories)
        : PresetObject(std::move(presetName)), path(std::move(presetPath)), type(presetType),
          categories(std::move(presetCategories))
    {
        banks.push_back("All");
        banks.insert(banks.end(), presetBanks.begin(), presetBanks.end());
        if (type == User) banks.push_back("User");
    }

    // Sort order: the built-in default first, then names regardless of case (byte-wise, shorter prefix
    // first). Factory and user presets mix.
    static bool compare(const Preset* a, const Preset* b)
    {
        if ((a->type == BuiltIn) != (b->type == BuiltIn)) return a->type == BuiltIn;
        return StringHelper::toLowerCase(a->name) < StringHelper::toLowerCase(b->name);
    }

    std::string path; // relative to the folder of its type; empty for the built-in default
    Type type = Factory;
    std::vector<std::string> banks;
    std::vector<std::string> categories;
    bool favorite = false;
};
} // namespace Korvel::DSP
