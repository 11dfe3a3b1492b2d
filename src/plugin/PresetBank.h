#pragma once

#include "plugin/PresetObject.h"

#include <cstdint>
#include <string>

namespace Korvel::DSP
{
// A named group of presets. A preset belongs to a bank when the bank's name is among its `banks`.
class PresetBank : public PresetObject
{
public:
    static constexpr std::int32_t kAll = 0;
    static constexpr std::int32_t kUser = 1;
    static constexpr std::int32_t kFavorites = 2;
    static constexpr std::int32_t kFolder = -1; // a bank made from a preset sub-folder

    PresetBank(std::string bankName, std::int32_t bankIndex)
        : PresetObject(std::move(bankName)), index(bankIndex)
    {
    }

    std::int32_t index;
};
} // namespace Korvel::DSP
