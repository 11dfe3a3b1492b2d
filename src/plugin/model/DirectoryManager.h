#pragma once

#include "plugin/model/Preset.h"

#include <string>

namespace Korvel::DSP
{
// Every file location the preset manager and the preset browser use. Message thread only.
class DirectoryManager
{
public:
    virtual ~DirectoryManager() = default;

    // Full path of the favourites file; empty when its folder cannot be made.
    virtual std::string getUserPersistentFilePath() = 0;
    // Full path of a preset file from its stored relative path; empty when the type has no existing folder
    // or the relative path would lead outside it.
    virtual std::string getPresetAbsolutePath(const std::string& relativePath, Preset::Type type) = 0;
    // Whether a user preset's relative path names a place whose real folder (links resolved) is the user
    // preset folder or lies below it: the only places the browser writes over.
    virtual bool resolvesInsideUserFolder(const std::string& relativePath) = 0;
    // Deletes a user preset file; the outcome is not reported.
    virtual void deleteUserPresetFile(const std::string& relativePath) = 0;
    // Reports every preset file in the folder of the type, sub-folders included, to the scan delegate.
    virtual void scanPresets(Preset::Type type) = 0;
};
} // namespace Korvel::DSP
