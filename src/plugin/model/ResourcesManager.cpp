/*
 * Works out the three base folders for the current platform and turns each into a product folder
 * under it. The default constructor takes the bases from platformBases(), which starts from the
 * home folder and, outside macOS, the XDG settings; the getters then add the product path at each
 * call. An empty path stands for "not available" throughout: a base that could not be found stays
 * empty, fails the absolute check and comes out as an empty result, without an exception for a
 * folder that cannot be made.
 */
#include "plugin/model/ResourcesManager.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Korvel::DSP
{
namespace
{
const char* const kMakerFolder = "KORVEL";
const char* const kProductFolder = "KORVEL Velto";
const char* const kPresetsFolder = "Presets";

std::filesystem::path productFolder(const std::filesystem::path& base)
{
    return base / kMakerFolder / kProductFolder;
}

// Unset, empty and relative values all come back as an empty path, so callers need a single
// empty() test before their fallback.
std::filesystem::path absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

std::filesystem::path homeFolder()
{
    if (auto home = absoluteFromEnvironment("HOME"); !home.empty()) return home;
    // No HOME (a host started by a service): ask the password database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is reported as success with `found` null, so both are tested. pw_dir
    // points into `buffer`, so the path is built from it before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
    {
        std::filesystem::path path(found->pw_dir);
        if (path.is_absolute()) return path;
    }
    return {};
}

#if !defined(__APPLE__)
std::filesystem::path configHome(const std::filesystem::path& home)
{
    if (auto config = absoluteFromEnvironment("XDG_CONFIG_HOME"); !config.empty()) return config;
    return home.empty() ? std::filesystem::path() : home / ".config";
}

// The documents folder named in the user's XDG user-dirs file, else ~/Documents.
std::filesystem::path documentsFolder(const std::filesystem::path& home)
{
    if (home.empty()) return {};
    const auto config = configHome(home);
    std::ifstream dirs(config / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // A missing file ends the loop at once and leads to the fallback. With home /home/u, the line
    // XDG_DOCUMENTS_DIR="$HOME/Docs" loses its quotes, then becomes /home/u/Docs. A value that is
    // still relative is passed over and the search goes on.
    while (std::getline(dirs, line))
    {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::string homeVariable = "$HOME";
        if (value.compare(0, homeVariable.size(), homeVariable) == 0)
            value = home.string() + value.substr(homeVariable.size());
        std::filesystem::path path(value);
        if (path.is_absolute()) return path;
    }
    return home / "Documents";
}
#endif
} // namespace

ResourcesManager::ResourcesManager() : ResourcesManager(platformBases()) {}

ResourcesManager::ResourcesManager(Bases folderBases) : bases(std::move(folderBases)) {}

ResourcesManager::Bases ResourcesManager::platformBases()
{
    const auto home = homeFolder();
    Bases result;
#if defined(__APPLE__)
    if (!home.empty())
    {
        result.documents = home / "Documents";
        result.userData = home / "Library" / "Application Support";
    }
    result.factory = "/Library/Audio/Presets";
    result.createsFactoryFolder = true;
#else
    result.documents = documentsFolder(home);
    result.factory = "/usr/share";
    result.userData = configHome(home);
    result.createsFactoryFolder = false;
#endif
    return result;
}

std::filesystem::path ResourcesManager::getResourcesDirectory(const std::filesystem::path& base,
                                                              const std::string& subFolder)
{
    // A relative base would make the folders wherever the host happens to run.
    if (!base.is_absolute()) return {};
    // Appending an empty subFolder would leave a trailing separator on the path, hence the
    // separate case.
    const auto folder = subFolder.empty() ? productFolder(base) : productFolder(base) / subFolder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The error code is tested, not the result of create_directories, which is also false when the
    // folder already exists.
    if (error || !std::filesystem::is_directory(folder, error)) return {};
    return folder;
}

std::filesystem::path ResourcesManager::getUserPresetDirectory() const
{
    return getResourcesDirectory(bases.documents, kPresetsFolder);
}

std::filesystem::path ResourcesManager::getFactoryPresetDirectory() const
{
    if (bases.createsFactoryFolder) return getResourcesDirectory(bases.factory, kPresetsFolder);
    // Nothing is created on this branch, so the absolute check of getResourcesDirectory is
    // repeated here.
    if (!bases.factory.is_absolute()) return {};
    return productFolder(bases.factory) / kPresetsFolder;
}

std::filesystem::path ResourcesManager::getUserDataDirectory() const
{
    return getResourcesDirectory(bases.userData, "");
}
} // namespace Korvel::DSP
