#pragma once

#include <string>

namespace Korvel::UI
{
template <typename T> class Titled
{
public:
    virtual ~Titled() = default;
    // Declared, so that the virtual destructor does not turn a container's moves into copies.
    Titled() = default;
    Titled(const Titled&) = default;
    Titled(Titled&&) noexcept = default;
    Titled& operator=(const Titled&) = default;
    Titled& operator=(Titled&&) noexcept = default;

    bool showTitle = true;
    std::string title;
    // The title adds no stage to the parameter paths of the destination menus.
    bool titleHiddenInPaths = false;
    // Nothing at or below the container appears in those paths (a second copy of controls shown elsewhere).
    bool hiddenInPaths = false;
};
} // namespace Korvel::UI
