#pragma once

#include <filesystem>
#include <string>

namespace Korvel::DSP
{
// Where the product keeps its files: under each of three base folders, "KORVEL/KORVEL Velto/...".
// The bases come from the platform unless given, so tests can point them at temporary folders.
class ResourcesManager
{
public:
    struct Bases
    {
        std::filesystem::path documents; // user presets
        std::filesystem::path factory;   // factory presets, shared by every user
        std::filesystem::path userData;  // the favourites file
        // macOS makes the factory folder when it can; on Linux it belongs to the package and is only read.
        bool createsFactoryFolder = false;
    };

    ResourcesManager();
    explicit ResourcesManager(Bases folderBases);

    // The platform's folders: macOS ~/Documents, /Library/Audio/Presets, ~/Library/Application Support;
    // Linux the XDG documents folder, /usr/share and the XDG config home.
    static Bases platformBases();

    // base/KORVEL/KORVEL Velto/subFolder, made with its parents when missing; an empty path when the base
    // is not absolute or the folder cannot be made.
    static std::filesystem::path getResourcesDirectory(const std::filesystem::path& base,
                                                       const std::string& subFolder);

    // The user preset folder, made when missing (empty when that fails).
    std::filesystem::path getUserPresetDirectory() const;
    // The factory preset folder; made when missing only where the platform allows it, so it may not exist.
    std::filesystem::path getFactoryPresetDirectory() const;
    // The folder of the favourites file, made when missing (empty when that fails).
    std::filesystem::path getUserDataDirectory() const;

    const Bases& getBases() const { return bases; }

private:
    Bases bases;
};
} // namespace Korvel::DSP
