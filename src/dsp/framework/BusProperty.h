#pragma once

#include "dsp/framework/ChannelLayout.h"

#include <string>
#include <vector>

namespace Korvel
{
// One audio bus: created with its name and default layout; a host layout is accepted when it is
// one of the supported ones.
struct BusProperty
{
    std::string name;
    ChannelLayout defaultLayout = ChannelLayout::Stereo;
    std::vector<ChannelLayout> supportedLayouts;
};
} // namespace Korvel
