#pragma once

#include "dsp/blocks/BiquadFilterData.h"
#include "dsp/framework/BlockDataWithInOut.h"

#include <vector>

namespace Korvel::DSP
{
// `bus` carries the audio; one settings record per filter, in the group's order. The records' own buses
// are filled by the group. Filling the vector allocates: build the record once (off the audio thread)
// and only change its values per block.
class FilterGroupData : public BlockDataWithInOut
{
public:
    std::vector<BiquadFilterData> filterData;
};
} // namespace Korvel::DSP
