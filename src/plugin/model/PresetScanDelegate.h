#pragma once

#include "plugin/model/Preset.h"

#include <string>
#include <vector>

namespace Korvel::DSP
{
// What the preset scanner reports while it walks a preset folder.
class PresetScanDelegate
{
public:
    virtual ~PresetScanDelegate() = default;

    // The preset file extension, without the dot.
    virtual std::string getExtension() = 0;
    // A preset sub-folder was found; the name is the folder's own name without its extension.
    virtual void addBank(std::string name) = 0;
    // A preset file was found. relativePath is relative to the folder of its type, "/" between folders.
    virtual void addPreset(Preset::Type type, std::string name, std::string absolutePath,
                           std::string relativePath, std::vector<std::string> banks) = 0;
};
} // namespace Korvel::DSP
