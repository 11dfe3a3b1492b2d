#pragma once

#include "dsp/framework/BusLayout.h"

#include <string>
#include <vector>

namespace Korvel
{
// The compiled-in description of a product. A product sets its values in a derived class's constructor.
class PluginProperties
{
public:
    virtual ~PluginProperties() = default;

    std::string productId;
    std::string presetExtension;
    std::vector<std::string> presetCategories;
    bool hasMidiInput = false; // builds the core's MIDI handler and the editor's keyboard
    BusLayout busLayout;
};
} // namespace Korvel
