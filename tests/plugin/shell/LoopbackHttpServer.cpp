/*
 * Serves HTTP over plain POSIX sockets, one client at a time, for request tests. The constructor
 * binds a loopback port, listens and starts a thread that accepts a connection, reads its request,
 * records it, and then sends the fixed reply or holds the connection open. Tests read the recorded
 * requests under the mutex, while the stop flag and the accepted count are atomics. Waits for
 * connections and for request bytes are cut into short polls, so that the destructor can set the
 * flag and join without a long delay.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Korvel::Test
{
namespace
{
constexpr auto lifetime = std::chrono::seconds(60);
constexpr int pollMs = 20;

// Port 0 lets the kernel choose a free port, and getsockname() reads the choice back. The caller
// owns the returned descriptor; after a failed bind it is closed here before the throw.
int boundLoopbackSocket(int& port)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    if (handle < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        ::close(handle);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof(address);
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return handle;
}

std::string lower(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::size_t contentLength(const std::string& headers)
{
    const auto lowered = lower(headers);
    const auto at = lowered.find("content-length:");
    if (at == std::string::npos)
        return 0;
    // The lowered copy is as long as the original, so the offset fits both. 15 is the length of
    // "content-length:", and strtoul skips the blank and stops at the line end: "Content-Length:
    // 17" gives 17.
    return static_cast<std::size_t>(std::strtoul(headers.c_str() + at + 15, nullptr, 10));
}

const char* reasonFor(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}
} // namespace

LoopbackHttpServer::RefusingPort::RefusingPort() : socketHandle(boundLoopbackSocket(portNumber)) {}

LoopbackHttpServer::RefusingPort::~RefusingPort()
{
    ::close(socketHandle);
}

std::string LoopbackHttpServer::RefusingPort::url() const
{
    return "http://127.0.0.1:" + std::to_string(portNumber) + "/latest";
}

LoopbackHttpServer::LoopbackHttpServer(Reply replyToSend) : reply(std::move(replyToSend))
{
    listenHandle = boundLoopbackSocket(portNumber);
    if (::listen(listenHandle, 16) != 0)
    {
        ::close(listenHandle);
        throw std::runtime_error("listen failed");
    }
    // Started last, because run() uses the listening socket at once. A client that connects before
    // the first poll waits in the listen queue.
    thread = std::thread([this] { run(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The order matters: the thread sees the flag, join() waits for it to end, and only then are
    // the sockets it may still be using closed. After the join heldConnections needs no lock.
    stopping = true;
    thread.join();
    ::close(listenHandle);
    for (int connection : heldConnections)
        ::close(connection);
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(portNumber) + path;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

bool LoopbackHttpServer::waitForConnections(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // The count is raised under this mutex, so no wake-up is lost between the check and the wait.
    // Returns false on a time-out.
    return acceptedChanged.wait_for(lock, timeout, [&] { return accepted.load() >= count; });
}

void LoopbackHttpServer::clearProxyVariables()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    ::setenv("no_proxy", "*", 1);
    ::setenv("NO_PROXY", "*", 1);
}

void LoopbackHttpServer::run()
{
    const auto deadline = std::chrono::steady_clock::now() + lifetime;
    while (!stopping && std::chrono::steady_clock::now() < deadline)
    {
        pollfd waiting{listenHandle, POLLIN, 0};
        if (::poll(&waiting, 1, pollMs) <= 0)
            continue;
        const int connection = ::accept(listenHandle, nullptr, nullptr);
        if (connection < 0)
            continue;

        Request request;
        const bool complete = readRequest(connection, request);
        {
            // One lock covers both changes, so a waiter woken by the count finds the request
            // already listed. A connection that closes before its request is complete raises the
            // count but adds no request.
            std::lock_guard<std::mutex> lock(mutex);
            if (complete)
                received.push_back(request);
            ++accepted;
        }
        acceptedChanged.notify_all();

        if (!reply.answer)
        {
            heldConnections.push_back(connection);
            continue;
        }
        std::string response =
            "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(reply.body.size()) +
            "\r\nConnection: close\r\n\r\n" + reply.body;
        std::size_t sent = 0;
        while (sent < response.size() && !stopping)
        {
            // send() may take only a part, hence the offset. MSG_NOSIGNAL turns a client that has
            // hung up into an error return instead of a SIGPIPE that could end the process.
            const auto count =
                ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                break;
            sent += static_cast<std::size_t>(count);
        }
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
    }
}

bool LoopbackHttpServer::readRequest(int connection, Request& request)
{
    // Bounded: two seconds for a whole request is plenty on loopback.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string data;
    std::size_t headerEnd = std::string::npos;
    while (!stopping && std::chrono::steady_clock::now() < deadline)
    {
        if (headerEnd == std::string::npos)
            headerEnd = data.find("\r\n\r\n");
        // Data arrives in pieces of any size, so the total decides: headers of 120 bytes with
        // Content-Length 17 are complete at 120 + 4 + 17 = 141 bytes.
        if (headerEnd != std::string::npos &&
            data.size() >= headerEnd + 4 + contentLength(data.substr(0, headerEnd)))
            break;

        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, pollMs) <= 0)
            continue;
        char buffer[4096];
        const auto count = ::recv(connection, buffer, sizeof(buffer), 0);
        if (count <= 0)
            return false;
        data.append(buffer, static_cast<std::size_t>(count));
    }
    if (headerEnd == std::string::npos)
        return false;

    const auto head = data.substr(0, headerEnd);
    const auto lineEnd = head.find("\r\n");
    const auto requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    // "POST /latest HTTP/1.1" has its spaces at 4 and 12, so this takes 12 - 4 - 1 = 7 characters
    // from position 5: "/latest".
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.headers = lineEnd == std::string::npos ? std::string() : head.substr(lineEnd + 2);
    request.body = data.substr(headerEnd + 4, contentLength(head));
    return true;
}
} // namespace Korvel::Test
