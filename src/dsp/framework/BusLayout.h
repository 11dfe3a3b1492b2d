#pragma once

#include "dsp/framework/BusProperty.h"

#include <vector>

namespace Korvel
{
struct BusLayout
{
    std::vector<BusProperty> inputs{{"Input", ChannelLayout::Stereo, {ChannelLayout::Mono, ChannelLayout::Stereo}}};
    std::vector<BusProperty> outputs{{"Output", ChannelLayout::Stereo, {ChannelLayout::Mono, ChannelLayout::Stereo}}};
    bool inputOutputMatch = true;      // the main output's layout must equal the main input's
    bool useAllOutputChannels = false; // the core gets the channel count of all outputs together
};
} // namespace Korvel
