/*
 * Climbs from the component through its parents: one hidden ancestor, or a topmost one off the
 * desktop, gives false.
 */
#include "ui/render/ShownOnDesktop.h"

namespace Korvel::UI
{
bool isShownOnDesktop(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (!c->isVisible())
            return false;
        if (c->getParentComponent() == nullptr)
            return c->isOnDesktop();
    }
    return false;
}
} // namespace Korvel::UI
