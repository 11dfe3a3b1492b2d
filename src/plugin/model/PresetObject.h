#pragma once

#include <string>

namespace Korvel::DSP
{
// Anything the preset browser lists: a bank or a preset.
class PresetObject
{
public:
    PresetObject() = default;
    explicit PresetObject(std::string objectName) : name(std::move(objectName)) {}
    virtual ~PresetObject() = default;

    std::string name;
};
} // namespace Korvel::DSP
