#include "plugin/LatestVersionRequester.h"

#include <cstdlib>

#ifndef VELTO_UPDATE_ENDPOINT
#define VELTO_UPDATE_ENDPOINT ""
#endif

namespace Korvel
{
LatestVersionRequester::LatestVersionRequester(VersionRequesterListener* listenerToUse,
                                               const PluginProperties& properties)
    : listener(listenerToUse), productIdentifier(juce::String::fromUTF8(properties.productId.c_str()))
{
    // Read here, on the owner's thread, not on the worker.
    if (const char* configured = std::getenv(endPointVariable))
        endPoint = juce::String::fromUTF8(configured);
    else
        endPoint = builtInEndPoint();
}

juce::String LatestVersionRequester::builtInEndPoint()
{
    return juce::String::fromUTF8(VELTO_UPDATE_ENDPOINT);
}

juce::String LatestVersionRequester::getApiEndPoint()
{
    return endPoint;
}

void LatestVersionRequester::execute()
{
    request({{formKey, productIdentifier}}, {});
}

void LatestVersionRequester::processResult(ConnectionStatus, juce::String body)
{
    // No service, a service that is offline or a reply without a body: nothing to read, and nothing
    // worth a line on the host's console (an instance is made many times in a session).
    if (body.isEmpty())
        return;
    // The status does not matter: any reply that carries the version key is read.
    bool success = false;
    int errorCode = 0;
    const auto reply = parseServerResponse(body, success, errorCode);
    if (!reply.is_object() || listener == nullptr)
        return;

    const auto entry = reply.find(versionKey);
    if (entry == reply.end())
        return;
    if (entry->is_string())
    {
        const auto& version = entry->get_ref<const std::string&>();
        listener->onVersionReceived(productIdentifier,
                                    juce::String::fromUTF8(version.data(), static_cast<int>(version.size())));
    }
    else
    {
        listener->onVersionRequestFailed(productIdentifier);
    }
}
} // namespace Korvel
