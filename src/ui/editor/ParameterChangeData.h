#pragma once

#include "dsp/framework/ArrayParameter.h"
#include "dsp/framework/Nullable.h"

#include <string>
#include <vector>

namespace Korvel::UI
{
// One queued change of a parameter, for the editor's next refresh pass.
struct ParameterChangeData
{
    enum Type : int
    {
        floatChange = 0,
        stringChange = 1,
        stringArrayChange = 2
    };

    Nullable<unsigned long> index; // a page selector's number when isPageSelector
    float value = 0.0f;
    std::string stringValue;
    std::vector<DSP::ArrayParameter<std::string>::Value> arrayValue;
    bool isPageSelector = false;
    int type = floatChange;
};
} // namespace Korvel::UI
