#pragma once

#include "dsp/framework/PluginProperties.h"
#include "plugin/ServerRequestAction.h"
#include "plugin/VersionRequesterListener.h"

namespace Korvel
{
// Asks the update service for the product's latest version and tells the listener what it named.
class LatestVersionRequester : public ServerRequestAction
{
public:
    static constexpr const char* formKey = "product";
    static constexpr const char* versionKey = "version";
    // Overrides the address the build was configured with; set but empty means no request.
    static constexpr const char* endPointVariable = "VELTO_UPDATE_ENDPOINT";

    LatestVersionRequester(VersionRequesterListener* listener, const PluginProperties& properties);

    // The address the build was configured with; empty unless the build names one.
    static juce::String builtInEndPoint();

    juce::String getApiEndPoint() override;
    void processResult(ConnectionStatus status, juce::String body) override;
    void execute() override;

private:
    VersionRequesterListener* listener;
    juce::String productIdentifier;
    juce::String endPoint;
};
} // namespace Korvel
