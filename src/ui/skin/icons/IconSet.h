#pragma once

#include "ui/skin/icons/Icon.h"

#include <memory>
#include <vector>

namespace Korvel::UI
{
// The icons of one choice parameter, in choice order. Sets only fill the list when they are built.
class IconSet
{
public:
    virtual ~IconSet() = default;

    // A copy of the list; the icons themselves are shared.
    virtual std::vector<std::shared_ptr<Icon>> get() const { return icons; }

protected:
    std::vector<std::shared_ptr<Icon>> icons;
};
} // namespace Korvel::UI
