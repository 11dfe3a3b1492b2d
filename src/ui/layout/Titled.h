#pragma once

#include <string>

namespace Korvel::UI
{
template <typename T> class Titled
{
public:
    virtual ~Titled() = default;

    bool showTitle = true;
    std::string title;
    // The title adds no stage to the parameter paths of the destination menus.
    bool titleHiddenInPaths = false;
    // Nothing at or below the container appears in those paths (a second copy of controls shown elsewhere).
    bool hiddenInPaths = false;
};
} // namespace Korvel::UI
