#pragma once

#include <juce_core/juce_core.h>

namespace Korvel
{
// Receives the outcome of an update check, on the worker thread.
class VersionRequesterListener
{
public:
    virtual ~VersionRequesterListener() = default;
    virtual void onVersionReceived(juce::String product, juce::String version) = 0;
    virtual void onVersionRequestFailed(juce::String product) = 0;
};
} // namespace Korvel
