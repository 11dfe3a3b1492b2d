/*
 * Stores each entry twice, in its group's map and in the flat list, as separate copies: a write
 * through a pointer from getParameterData does not reach the list.
 */
#include "plugin/ParametersData.h"

#include <utility>

namespace Korvel::DSP
{
ParametersData::ParametersData(const AudioParameterData& data)
{
    addGroup({{0ul, data}});
}

void ParametersData::addGroup(ParameterMap group)
{
    for (const auto& [key, data] : group)
        parameters.push_back(data);
    // Moved last, because the loop above still reads the group.
    parameterMaps.push_back(std::move(group));
}

AudioParameterData* ParametersData::getParameterData(unsigned long group, Nullable<unsigned long> key)
{
    // Casting const away is allowed because this overload runs on a non-const object.
    return const_cast<AudioParameterData*>(std::as_const(*this).getParameterData(group, key));
}

const AudioParameterData* ParametersData::getParameterData(unsigned long group,
                                                           Nullable<unsigned long> key) const
{
    if (group >= parameterMaps.size()) return nullptr;
    const auto& map = parameterMaps[group];
    const auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}
} // namespace Korvel::DSP
