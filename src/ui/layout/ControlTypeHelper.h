#pragma once

#include "ui/layout/ControlTypeObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Korvel::UI
{
// Owns the control tags that containers refer to by index, so copies of a container share its tag.
class ControlTypeHelper
{
public:
    ControlTypeHelper() = default;
    virtual ~ControlTypeHelper() = default;
    ControlTypeHelper(const ControlTypeHelper&) = delete;
    ControlTypeHelper& operator=(const ControlTypeHelper&) = delete;

    std::vector<std::unique_ptr<ControlTypeObject>> controlTypes;
    std::uint64_t controlTypeCount = 0;
};
} // namespace Korvel::UI
