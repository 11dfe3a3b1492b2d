#pragma once

#include "dsp/framework/StringHelper.h"
#include "plugin/model/PresetObject.h"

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

    // The browser's order: the fixed banks by index, then "Factory", then the folder banks by name
    // regardless of case (byte-wise, shorter prefix first).
    static bool compare(const PresetBank* a, const PresetBank* b)
    {
        const bool aFixed = a->index >= 0;
        const bool bFixed = b->index >= 0;
        if (aFixed || bFixed) return aFixed && bFixed ? a->index < b->index : aFixed;
        const bool aFactory = a->name == "Factory";
        const bool bFactory = b->name == "Factory";
        if (aFactory != bFactory) return aFactory;
        return StringHelper::toLowerCase(a->name) < StringHelper::toLowerCase(b->name);
    }

    std::int32_t index;
};
} // namespace Korvel::DSP
