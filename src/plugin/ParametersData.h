#pragma once

#include "dsp/framework/Nullable.h"
#include "plugin/AudioParameterData.h"

#include <map>
#include <vector>

namespace Korvel::DSP
{
// The host-side parameters one control drives: one map per group of the control (a filter band, say),
// keyed by the parameter's position in its group, and every entry again in the order it was added. A
// value: copies are deep; the records' pointers stay non-owning.
class ParametersData
{
public:
    using ParameterMap = std::map<Nullable<unsigned long>, AudioParameterData>;

    ParametersData() = default;
    // One group holding `data` under key 0: an activation switch, a page selector.
    explicit ParametersData(const AudioParameterData& data);
    ParametersData(const ParametersData&) = default;
    ParametersData& operator=(const ParametersData&) = default;
    virtual ~ParametersData() = default;

    // Appends a group; its entries join `parameters` in key order.
    void addGroup(ParameterMap group);

    // The entry under `key` in group `group`; null when either is missing. Valid while the record is
    // unchanged.
    AudioParameterData* getParameterData(unsigned long group, Nullable<unsigned long> key);
    const AudioParameterData* getParameterData(unsigned long group, Nullable<unsigned long> key) const;

    std::vector<ParameterMap> parameterMaps;
    std::vector<AudioParameterData> parameters;
};
} // namespace Korvel::DSP
