#pragma once

#include "plugin/model/Queue.h"
#include "plugin/VersionRequesterListener.h"

#include <atomic>
#include <memory>

namespace Korvel
{
// An instance's web services: its worker queue, and the update check's verdict. Results arrive on
// the worker thread; once destruction has begun they are dropped.
class PluginWebServices : public VersionRequesterListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Worker thread.
        virtual void onNewVersionAvailable(juce::String current, juce::String latest) = 0;
    };

    // The version this build is.
    static constexpr const char* currentVersion = VELTO_VERSION;

    explicit PluginWebServices(Listener* listener);
    ~PluginWebServices() override;

    // The owner queues the update check (and any other blocking work) here.
    Queue& getQueue() { return *queue; }

    void onVersionReceived(juce::String product, juce::String version) override;
    void onVersionRequestFailed(juce::String product) override;

private:
    std::unique_ptr<Queue> queue;
    Listener* listener;
    std::atomic<bool> destroyed{false};
};
} // namespace Korvel
