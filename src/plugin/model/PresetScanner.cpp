/*
 * Finds preset files on disk and reports them to a delegate, and turns relative preset paths into
 * absolute ones that stay below their type's folder. A scan starts at the folder of a preset type
 * and recurses, announcing a sub-folder's bank before the presets that belong to it. The path
 * functions share one lexical check, childInFolder; deletion adds a second check that resolves
 * links on disk. File system errors are taken as error codes and end in an empty path, false or a
 * skipped entry, with no report to the caller.
 */
#include "plugin/model/PresetScanner.h"

#include <system_error>
#include <utility>
#include <vector>

namespace Korvel::DSP
{
namespace
{
const char* const kUserDataFileName = "KORVEL Velto.krvluser";

// Everything before the last dot of the name ("Lo.Fi.krvlvlt" -> "Lo.Fi", "Pads 1.2" -> "Pads 1").
std::string nameWithoutExtension(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    // A name whose only dot comes first, such as ".krvlvlt", gives an empty string.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Compares path text only, without touching the disk, so both paths must already be normalized.
// For the folder "/p/User", "/p/User/A/x" gives "A/x" and passes, "/p/User" gives "." and
// "/p/Other" gives "../Other", which both fail.
bool isInside(const std::filesystem::path& child, const std::filesystem::path& folder)
{
    const auto relative = child.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}
} // namespace

PresetScanner::PresetScanner(PresetScanDelegate* scanDelegate, ResourcesManager folders)
    : delegate(scanDelegate),
      extension(scanDelegate != nullptr ? scanDelegate->getExtension() : std::string()),
      resources(std::move(folders))
{
}

std::filesystem::path PresetScanner::getDirectoryForPresetType(Preset::Type type) const
{
    switch (type)
    {
    case Preset::User:
        return resources.getUserPresetDirectory();
    case Preset::Factory:
        return resources.getFactoryPresetDirectory();
    default:
        return {};
    }
}

std::string PresetScanner::getUserPersistentFilePath()
{
    const auto folder = resources.getUserDataDirectory();
    if (folder.empty()) return {};
    return (folder / kUserDataFileName).string();
}

std::filesystem::path PresetScanner::childInFolder(const std::filesystem::path& folder,
                                                   const std::string& relativePath)
{
    if (folder.empty() || relativePath.empty() || relativePath.find('\0') != std::string::npos) return {};
    const std::filesystem::path relative(relativePath);
    // Joining a rooted path would replace the base instead of extending it. The root name is
    // tested separately because "C:x" on Windows has one without being absolute.
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return {};
    // Refused even where the path would end up inside again, as in "A/../x.krvlvlt".
    for (const auto& segment : relative)
        if (segment == "..") return {};
    const auto base = folder.lexically_normal();
    auto child = (base / relative).lexically_normal();
    // Catches what the segment test lets through, such as ".", which normalizes to the base folder
    // itself.
    if (!isInside(child, base)) return {};
    // "Keys.krvlvlt/" names the same file as "Keys.krvlvlt"; a trailing slash would break file calls.
    if (!child.has_filename()) child = child.parent_path();
    return child;
}

std::string PresetScanner::getPresetAbsolutePath(const std::string& relativePath, Preset::Type type)
{
    const auto folder = getDirectoryForPresetType(type);
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return {};
    return childInFolder(folder, relativePath).string();
}

void PresetScanner::deleteUserPresetFile(const std::string& relativePath)
{
    const auto folder = resources.getUserPresetDirectory();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
    const auto file = childInFolder(folder, relativePath);
    // Only a regular preset file that really lies in the user folder: not a link, not a folder, and not
    // reached through a linked folder that leads elsewhere.
    if (file.empty() || !hasPresetExtension(file) ||
        !std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)) ||
        !resolvesInsideUserFolder(relativePath))
        return;
    std::filesystem::remove(file, error);
}

bool PresetScanner::resolvesInsideUserFolder(const std::string& relativePath)
{
    const auto folder = resources.getUserPresetDirectory();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return false;
    const auto file = childInFolder(folder, relativePath);
    if (file.empty()) return false;
    // The folder is resolved too, so that a preset folder that is itself reached through a link
    // still compares equal to its real location.
    const auto realFolder = std::filesystem::canonical(folder, error);
    if (error) return false;
    // Only the parent is resolved, so the file need not exist, but its folder must. A link in the
    // last segment is left to the caller, as deleteUserPresetFile does with symlink_status.
    const auto realParent = std::filesystem::canonical(file.parent_path(), error);
    return !error && (realParent == realFolder || isInside(realParent, realFolder));
}

void PresetScanner::scanPresets(Preset::Type type)
{
    const auto folder = getDirectoryForPresetType(type);
    std::error_code error;
    if (delegate == nullptr || folder.empty() || !std::filesystem::is_directory(folder, error)) return;
    std::set<std::filesystem::path> visited;
    scanPresetsFromDirectory(folder, {}, type, 0, visited);
}

bool PresetScanner::hasPresetExtension(const std::filesystem::path& file) const
{
    // The comparison is case-sensitive and includes the dot, so "Keys.KRVLVLT" does not match the
    // extension "krvlvlt".
    const std::string suffix = "." + extension;
    const std::string name = file.filename().string();
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void PresetScanner::scanPresetsFromDirectory(const std::filesystem::path& folder,
                                             const std::filesystem::path& relativeFolder, Preset::Type type,
                                             int depth, std::set<std::filesystem::path>& visited)
{
    std::error_code error;
    if (depth > kMaxFolderDepth || !std::filesystem::is_directory(folder, error)) return;
    // Links are followed; a folder seen before (a link loop, or two links to one folder) is walked once.
    auto realFolder = std::filesystem::canonical(folder, error);
    // The resolved path is the key, so two routes to one folder collide here. The first route
    // walked decides the relative paths and the bank name.
    if (error || !visited.insert(std::move(realFolder)).second) return;

    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> folders;
    for (std::filesystem::directory_iterator
             it(folder, std::filesystem::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error))
    {
        // Kept apart from `error`, which the loop condition tests: one unreadable entry is skipped
        // without ending the listing.
        std::error_code statusError;
        const auto status = it->status(statusError); // follows links
        if (statusError) continue;
        if (std::filesystem::is_directory(status))
            folders.push_back(it->path());
        else if (std::filesystem::is_regular_file(status) && hasPresetExtension(it->path()))
            files.push_back(it->path());
    }

    // A sub-folder becomes a bank once it holds a preset file; files of the type's folder have no bank.
    std::vector<std::string> banks;
    // Presets get only their immediate folder as bank: "A/B/x.krvlvlt" belongs to "B", and "A" is
    // announced only if it holds a preset file itself.
    if (depth > 0 && !files.empty())
    {
        auto bank = nameWithoutExtension(folder);
        delegate->addBank(bank);
        banks.push_back(std::move(bank));
    }
    for (const auto& file : files)
    {
        // Built from the folders walked, not from the resolved path, so it stays valid for
        // getPresetAbsolutePath even below a linked folder.
        const auto relativePath = (relativeFolder / file.filename()).generic_string();
        delegate->addPreset(type, nameWithoutExtension(file), file.string(), relativePath, banks);
    }
    // Recursing after the loop means that this folder's iterator is already closed, so deep trees
    // do not pile up open directory handles.
    for (const auto& child : folders)
        scanPresetsFromDirectory(child, relativeFolder / child.filename(), type, depth + 1, visited);
}
} // namespace Korvel::DSP
