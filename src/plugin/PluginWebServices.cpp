#include "plugin/PluginWebServices.h"

#include "plugin/VersionCompare.h"

namespace Korvel
{
PluginWebServices::PluginWebServices(Listener* listenerToUse) : listener(listenerToUse)
{
    queue = std::make_unique<Queue>();
}

PluginWebServices::~PluginWebServices()
{
    // Stop callbacks first: a reply that lands while the queue shuts down is dropped.
    destroyed = true;
    queue.reset();
}

void PluginWebServices::onVersionReceived(juce::String, juce::String version)
{
    if (destroyed)
        return;
    if (compareVersions(version, currentVersion) > 0 && listener != nullptr)
        listener->onNewVersionAvailable(currentVersion, version);
}

void PluginWebServices::onVersionRequestFailed(juce::String) {}
} // namespace Korvel
