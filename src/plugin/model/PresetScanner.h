#pragma once

#include "plugin/model/DirectoryManager.h"
#include "plugin/model/PresetScanDelegate.h"
#include "plugin/model/ResourcesManager.h"

#include <filesystem>
#include <set>
#include <string>

namespace Korvel::DSP
{
// The product's preset folders: factory presets (type 1), user presets (type 2) and the favourites file,
// and the recursive walk that reports preset files and their banks. Message thread only; keeps no list.
class PresetScanner : public DirectoryManager
{
public:
    // Nested folders deeper than this are not walked.
    static constexpr int kMaxFolderDepth = 32;

    // The extension is taken from the delegate now. The folder bases default to the platform's.
    explicit PresetScanner(PresetScanDelegate* scanDelegate, ResourcesManager folders = ResourcesManager());

    std::string getUserPersistentFilePath() override;
    std::string getPresetAbsolutePath(const std::string& relativePath, Preset::Type type) override;
    bool resolvesInsideUserFolder(const std::string& relativePath) override;
    void deleteUserPresetFile(const std::string& relativePath) override;
    void scanPresets(Preset::Type type) override;

    // The folder of a preset type (made again when missing, where allowed); empty for any other type.
    std::filesystem::path getDirectoryForPresetType(Preset::Type type) const;

    // folder/relativePath, or an empty path when the relative path is empty, absolute, holds a ".." segment
    // or a NUL, or does not name something below the folder. Relative paths can come from a host project.
    static std::filesystem::path childInFolder(const std::filesystem::path& folder,
                                               const std::string& relativePath);

    PresetScanDelegate* delegate;
    std::string extension;

private:
    void scanPresetsFromDirectory(const std::filesystem::path& folder,
                                  const std::filesystem::path& relativeFolder, Preset::Type type, int depth,
                                  std::set<std::filesystem::path>& visited);
    bool hasPresetExtension(const std::filesystem::path& file) const;

    ResourcesManager resources;
};
} // namespace Korvel::DSP
