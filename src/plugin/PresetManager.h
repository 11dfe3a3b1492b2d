#pragma once

#include "dsp/framework/ParameterListUser.h"
#include "plugin/Preset.h"
#include "plugin/PresetBank.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Korvel::DSP
{
class StateListener;

// The presets, banks and current preset of an instance, and the preset JSON of the parameter values.
// Message thread only; no locks. Built inside the core's constructor.
class PresetManager : public ParameterListUser
{
public:
    // Creates the fixed banks "All", "User" and "Favorites" and the built-in "Default" preset, which
    // becomes the current preset; "All" becomes the selected bank.
    PresetManager(std::shared_ptr<ParameterList> list, std::string presetExtension,
                  std::vector<std::string> categories);

    // Sets every numeric, text and string-array parameter to its default, in that order, then reports a
    // load (onStateLoaded(true, true)) to the state listener.
    void loadDefaultPreset();
    // One entry per preset parameter, keyed by its ID, in the list's order ("Categories" first when given).
    // Null when there is nothing to write.
    nlohmann::ordered_json getPresetJson(const std::vector<std::string>& categories = {});

    bool stateLoaded = true;
    StateListener* stateListener = nullptr;
    std::string extension;
    std::vector<std::string> presetCategories;
    std::vector<std::unique_ptr<PresetBank>> banks;
    std::vector<std::unique_ptr<Preset>> factoryPresets; // the built-in default first
    Preset* currentPreset = nullptr;
    PresetBank* selectedBank = nullptr;
    Preset currentRecord;
};
} // namespace Korvel::DSP
