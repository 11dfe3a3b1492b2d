#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Tells when a component stops being visible up to its root, whether it or an ancestor was hidden (a page
// change hides the page, not the controls on it). Judged by visibility alone, not by `isShowing()`, so it
// also works for components without a window. Message thread.
class HideWatcher : private juce::ComponentMovementWatcher
{
public:
    HideWatcher(juce::Component& watched, std::function<void()> onHidden);

private:
    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}
    void componentVisibilityChanged(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;

    void check();

    juce::Component& watched;
    std::function<void()> onHidden;
    bool wasVisible;
};
