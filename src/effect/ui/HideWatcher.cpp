/*
 * Reports the change from visible to hidden by walking the parent chain at each visibility or
 * hierarchy event and comparing the result with the last one. A component without a parent is
 * judged by its own flag.
 */
#include "effect/ui/HideWatcher.h"

namespace
{
bool isVisibleUpToRoot(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible()) return false;
    return true;
}
} // namespace

HideWatcher::HideWatcher(juce::Component& component, std::function<void()> callback)
    : juce::ComponentMovementWatcher(&component), watched(component), onHidden(std::move(callback)),
      wasVisible(isVisibleUpToRoot(component))
{
}

void HideWatcher::componentVisibilityChanged(juce::Component& component)
{
    juce::ComponentMovementWatcher::componentVisibilityChanged(component);
    check();
}

void HideWatcher::componentParentHierarchyChanged(juce::Component& component)
{
    // The base moves its listeners to the new ancestors here; without this call their hiding would
    // go unnoticed.
    juce::ComponentMovementWatcher::componentParentHierarchyChanged(component);
    check();
}

void HideWatcher::check()
{
    const bool visible = isVisibleUpToRoot(watched);
    const bool hidden = wasVisible && !visible;
    // Stored before the callback, so a nested or repeated event does not report the same hiding
    // twice.
    wasVisible = visible;
    if (hidden && onHidden) onHidden();
}
