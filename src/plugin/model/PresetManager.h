#pragma once

#include "dsp/framework/ParameterListUser.h"
#include "plugin/model/Preset.h"
#include "plugin/model/PresetBank.h"
#include "plugin/model/PresetScanDelegate.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Korvel::DSP
{
class DirectoryManager;
class StateListener;

// The presets, banks and current preset of an instance, the browser's filters and the preset JSON of the
// parameter values. Message thread only and without locks, apart from the three atomic flags. Built inside
// the core's constructor.
class PresetManager : public ParameterListUser, public PresetScanDelegate
{
public:
    // Creates the fixed banks "All", "User" and "Favorites" and the built-in "Default" preset, which
    // becomes the current preset; "All" becomes the selected bank.
    PresetManager(std::shared_ptr<ParameterList> list, std::string presetExtension,
                  std::vector<std::string> categories);

    std::string getExtension() override;
    // Appends a folder bank unless one of exactly that name exists.
    void addBank(std::string name) override;
    // Reads the file's "Categories" and adds the preset to the factory or user list (other types: dropped).
    void addPreset(Preset::Type type, std::string name, std::string absolutePath, std::string relativePath,
                   std::vector<std::string> banks) override;

    // Rebuilds `presets` from the factory and user lists, in Preset::compare order.
    void sortPresets();
    // Empties the user list before a rescan. A current user preset stops being current, and `presets`
    // keeps only the factory presets until the next sortPresets.
    void clearUserPresets();
    // The presets that pass the selected bank ("All" when none), the search text and the categories.
    std::vector<Preset*> getFilteredPresets() const;
    // Makes the element of `presets` at the index current; out of range: none current, record kept.
    void setSelectedPreset(int index);
    // Makes the preset with this path and type current (none when no preset matches). Loads nothing.
    void selectPreset(const std::string& path, Preset::Type type);

    // Makes the preset current and loads it (a preset already current only when forced). A file that cannot
    // be read leaves it current with the parameters untouched and no report.
    void selectAndLoadPreset(Preset* preset, bool force);
    // Sets every numeric, text and string-array parameter to its default, in that order, then reports a
    // load (onStateLoaded(true, true)) to the state listener.
    void loadDefaultPreset();
    // One entry per preset parameter, keyed by its ID, in the list's order ("Categories" first when given).
    // Null when there is nothing to write.
    nlohmann::ordered_json getPresetJson(const std::vector<std::string>& categories = {});
    // Sets every parameter from a preset JSON value: a missing or wrongly typed entry gives the default
    // (an empty list for a string array). Reports nothing; the caller does.
    void loadJsonPreset(const nlohmann::ordered_json& json);
    // The file's JSON; null when it cannot be opened or is not valid JSON. Never throws.
    static nlohmann::ordered_json getJsonFromFile(const std::string& path);
    // Writes the JSON with 4-space indentation and a final line feed through a temporary file in the same
    // folder renamed over the target, so a failed write leaves the old file whole. False when it failed.
    static bool saveJsonToPath(const nlohmann::ordered_json& json, const std::string& path);
    // Marks the presets listed in the favourites file (adds, never clears, marks).
    void scanFavorites();
    // Writes the favourites file from the `favorite` flags; false when it could not be written.
    bool saveUserData();

    // The file name (without extension) a typed preset name is saved under: no path separators, control
    // characters or characters that common file systems refuse, no leading or trailing blanks and dots, at
    // most kMaxPresetNameLength bytes. Empty when nothing usable is left.
    static std::string cleanPresetName(const std::string& typedName);
    static constexpr std::size_t kMaxPresetNameLength = 100;

    // The three flags are written on the message thread and read by the state writer on host threads.
    // Set whenever the current preset or a modified flag changes; the editor's timer clears it.
    std::atomic<bool> stateLoaded{true};
    StateListener* stateListener = nullptr;
    DirectoryManager* directoryManager = nullptr;
    std::string extension;
    std::vector<std::string> presetCategories;
    std::vector<std::unique_ptr<PresetBank>> banks;
    std::vector<Preset*>
        presets; // factory and user presets sorted; run sortPresets after either list changes
    std::vector<std::unique_ptr<Preset>> factoryPresets; // the built-in default first
    std::vector<std::unique_ptr<Preset>> userPresets;    // cleared through clearUserPresets
    Preset* currentPreset = nullptr;
    PresetBank* selectedBank = nullptr;
    std::vector<std::string> selectedCategories;
    std::string searchText;
    Preset currentRecord; // a copy, so that it survives rescans
    // Restored from the state, set by the browser, cleared when a preset is selected or loaded.
    std::atomic<bool> modified{false};
    // Whether the undo history holds a step; the editor's timer alone writes it.
    std::atomic<bool> historyModified{false};
};
} // namespace Korvel::DSP
