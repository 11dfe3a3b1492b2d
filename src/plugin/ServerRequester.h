#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>

namespace Korvel
{
// Sends form fields as one HTTP POST to the address a concrete request names and hands the outcome
// to it. request() blocks (worker thread); cancelRequest() may come from any thread.
class ServerRequester
{
public:
    enum ConnectionStatus
    {
        replied = 0, // status 200 and a body of at least one character
        noConnection = 1,
        otherReply = 2, // any other status, or an empty or unreadable body
    };

    // The reply envelope's error code, read by parseServerResponse.
    static constexpr const char* errorKey = "error";
    static constexpr int connectionTimeoutMs = 10000;
    // A longer body counts as unreadable: the reply is a few fields, not a download.
    static constexpr int maxBodyBytes = 64 * 1024;

    virtual ~ServerRequester();

    virtual juce::String getApiEndPoint() = 0;
    virtual void processResult(ConnectionStatus status, juce::String body) {}

    // Calls processResult exactly once before it returns; throws nothing.
    void request(std::map<juce::String, juce::String> form, juce::String token);

    // Ends a request in progress at once. Sticky: a request that has not reached the network yet
    // ends as if the connection failed, so a cancel that arrives early is not lost.
    void cancelRequest();

    // Parses a reply; prints the parser's message on stdout and returns a non-object when the body
    // is not JSON. Never throws.
    static nlohmann::json parseServerResponse(juce::String body, bool& success, int& errorCode);

    // https anywhere, plain http only to this machine; nothing else leaves it.
    static bool isAcceptedEndPoint(const juce::String& address);

    static juce::String formBody(const std::map<juce::String, juce::String>& form);

private:
    void removeStream();

    juce::CriticalSection lock;
    std::unique_ptr<juce::WebInputStream> currentStream;
    bool cancelled = false;
};
} // namespace Korvel
