/*
 * Posts a form to the address from getApiEndPoint and reports the outcome to processResult as
 * noConnection, otherReply or replied. The address is checked before anything is sent: it must be
 * https, or http to the local machine. request blocks its thread until the reply has been read, so
 * a cancelRequest meant to interrupt it has to come from another thread; lock guards the stream
 * and the cancelled flag they share. parseServerResponse is a separate step that turns a reply
 * body into JSON, a success flag and an error code.
 */
#include "plugin/ServerRequester.h"

#include <climits>
#include <cmath>
#include <iostream>
#include <string>

namespace Korvel
{
namespace
{
// Changes ASCII letters only, so the result does not depend on the locale.
std::string toLower(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// JUCE loads libcurl at the first web request, by these names, and cannot make one without it: where
// none is installed a request fails as a connection that failed.
bool curlIsInstalled()
{
    // Tried once per process and remembered, so a library installed later is not noticed until a
    // restart.
    static const bool installed = []
    {
        for (const char* name : {"libcurl.so", "libcurl.so.4", "libcurl.so.3"})
            if (juce::DynamicLibrary library; library.open(name)) return true;
        return false;
    }();
    return installed;
}

// The digit limit also keeps a later std::stoi within range. Empty text is not a number here.
bool isDecimal(const std::string& text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Expects a lower-case host, with the brackets kept on an IPv6 address.
bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;

    // Dotted quad 127.x.y.z only; shorter forms are left out rather than read like curl reads them.
    std::size_t start = 0;
    int parts = 0;
    for (;;)
    {
        const auto dot = host.find('.', start);
        const auto part = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!isDecimal(part, 3) || std::stoi(part) > 255)
            return false;
        if (parts == 0 && std::stoi(part) != 127)
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return parts == 4;
}

// Expects a number or a boolean. Values outside the range of int are clamped, because narrowing
// could turn a failure into success: 4294967296 cut to 32 bits would be 0, while here it becomes
// INT_MAX.
int clampedErrorCode(const nlohmann::json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    if (value.is_number_unsigned())
    {
        const auto number = value.get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(number);
    }
    if (value.is_number_integer())
    {
        const auto number = value.get<std::int64_t>();
        if (number > INT_MAX)
            return INT_MAX;
        if (number < INT_MIN)
            return INT_MIN;
        return static_cast<int>(number);
    }
    // The fraction is dropped, so 0.5 counts as 0, meaning no error. The range tests come before
    // the cast because converting an out-of-range double to int is undefined.
    const auto number = std::trunc(value.get<double>());
    if (!std::isfinite(number))
        return number > 0 ? INT_MAX : INT_MIN;
    if (number >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (number <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(number);
}
} // namespace

ServerRequester::~ServerRequester() = default;

// Runs one request from start to end on the calling thread, and each way out calls processResult
// once. Do not run two at a time on one object: the second would replace currentStream while the
// first still reads from it.
void ServerRequester::request(std::map<juce::String, juce::String> form, juce::String token)
{
    const auto address = getApiEndPoint();
    // A refused address and a missing libcurl look the same to the receiver as a failed
    // connection.
    if (!isAcceptedEndPoint(address) || !curlIsInstalled())
    {
        processResult(noConnection, {});
        return;
    }

    const auto body = formBody(form);
    // Without parsing, a query in the address stays in the address and the body stays exactly ours.
    const auto url = juce::URL::createWithoutParsing(address).withPOSTData(
        juce::MemoryBlock(body.toRawUTF8(), body.getNumBytesAsUTF8()));

    auto stream = std::make_unique<juce::WebInputStream>(url, true);
    if (token.isNotEmpty())
        stream->withExtraHeaders("Authorization: Bearer " + token);
    // No redirects: the reply never chooses where the request goes.
    stream->withConnectionTimeout(connectionTimeoutMs)
        .withCustomRequestCommand("POST")
        .withNumRedirectsToFollow(0);

    juce::WebInputStream* active = nullptr;
    {
        // The flag is tested and the stream stored under one lock. A cancel therefore either comes
        // first and stops the request here, or finds the stream and cancels it.
        const juce::ScopedLock scopedLock(lock);
        if (!cancelled)
        {
            currentStream = std::move(stream);
            active = currentStream.get();
        }
    }
    // From here on the stream is used without the lock, so that cancelRequest can get in during a
    // slow connect or read. The plain pointer stays valid until removeStream.
    if (active == nullptr)
    {
        processResult(noConnection, {});
        return;
    }

    // JUCE's curl stream reports a refused or timed-out connection as connected, with an error set.
    if (!active->connect(nullptr) || active->isError())
    {
        removeStream();
        processResult(noConnection, {});
        return;
    }

    juce::MemoryBlock data;
    bool tooLong = false;
    char buffer[4096];
    for (;;)
    {
        const int count = active->read(buffer, static_cast<int>(sizeof(buffer)));
        if (count <= 0)
            break;
        // Tested before appending, so data never grows past maxBodyBytes; a body of exactly that
        // size is still accepted.
        if (data.getSize() + static_cast<std::size_t>(count) > static_cast<std::size_t>(maxBodyBytes))
        {
            tooLong = true;
            break;
        }
        data.append(buffer, static_cast<std::size_t>(count));
    }
    // Read before removeStream, which deletes the stream that active points to.
    const int statusCode = active->getStatusCode();
    removeStream();

    // A body over the limit is dropped whole, not cut short. The empty text then makes the result
    // otherReply even when the status is 200.
    const auto text = tooLong ? juce::String()
                              : juce::String::fromUTF8(static_cast<const char*>(data.getData()),
                                                       static_cast<int>(data.getSize()));
    processResult(statusCode == 200 && text.isNotEmpty() ? replied : otherReply, text);
}

void ServerRequester::cancelRequest()
{
    const juce::ScopedLock scopedLock(lock);
    // Set even when no stream exists yet, so that a request still being prepared sees it and never
    // connects.
    cancelled = true;
    if (currentStream != nullptr)
        currentStream->cancel();
}

void ServerRequester::removeStream()
{
    // Deleted under the lock so that cancelRequest never reaches a deleted stream.
    const juce::ScopedLock scopedLock(lock);
    currentStream.reset();
}

// Callers must give success and errorCode starting values. Both stay untouched when the body is
// not valid JSON, and when the error entry is null or of a type other than number or boolean.
nlohmann::json ServerRequester::parseServerResponse(juce::String body, bool& success, int& errorCode)
{
    nlohmann::json reply;
    try
    {
        reply = nlohmann::json::parse(body.toStdString());
    }
    catch (const nlohmann::json::exception& error)
    {
        std::cout << error.what() << std::endl;
        // The result is a null JSON value; an empty body ends up here too.
        return {};
    }

    if (!reply.is_object())
    {
        success = true;
        return reply;
    }

    // In an object, a missing error entry means success, and so does one that comes out as 0 or
    // false.
    const auto entry = reply.find(errorKey);
    if (entry == reply.end())
    {
        success = true;
    }
    else if (entry->is_number() || entry->is_boolean())
    {
        errorCode = clampedErrorCode(*entry);
        success = errorCode == 0;
    }
    else if (!entry->is_null())
    {
        std::cout << "type must be number, but is " << entry->type_name() << std::endl;
    }
    return reply;
}

bool ServerRequester::isAcceptedEndPoint(const juce::String& address)
{
    const auto text = address.toStdString();
    // Printable ASCII only, so that what we check is what curl reads.
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7f || c == '\\')
            return false;

    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    const auto scheme = toLower(text.substr(0, schemeEnd));
    const auto rest = text.substr(schemeEnd + 3);
    // The authority ends at the first slash, question mark or hash. One with an @ is refused,
    // since the text before it is user information and not the host.
    const auto authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;

    std::string host;
    std::string port;
    // An IPv6 host contains colons itself, so the port is looked for only after the closing
    // bracket: "[::1]:8080" splits into "[::1]" and ":8080".
    if (authority.front() == '[')
    {
        const auto close = authority.find(']');
        if (close == std::string::npos)
            return false;
        host = authority.substr(0, close + 1);
        port = authority.substr(close + 1);
    }
    else
    {
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        port = colon == std::string::npos ? std::string() : authority.substr(colon);
    }
    // port still carries its leading colon, hence substr(1). A colon with no digits after it is
    // refused, as is any text other than a port after the bracket.
    if (host.empty() || (!port.empty() && !isDecimal(port.substr(1), 5)) || (!port.empty() && port[0] != ':'))
        return false;

    if (scheme == "https")
        return true;
    return scheme == "http" && isLoopbackHost(toLower(host));
}

// Pairs come out in the map's key order. Only values are escaped, so keys must need no escaping: a
// = "x&y" and b = "1" give "a=x%26y&b=1". An empty form gives an empty body.
juce::String ServerRequester::formBody(const std::map<juce::String, juce::String>& form)
{
    juce::String body;
    bool first = true;
    for (const auto& [key, value] : form)
    {
        if (!first)
            body << "&";
        first = false;
        body << key << "=" << juce::URL::addEscapeChars(value, false);
    }
    return body;
}
} // namespace Korvel
