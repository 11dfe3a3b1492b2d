#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Korvel::Test
{
// A one-thread HTTP server on 127.0.0.1 and an ephemeral port, for request tests. It answers every
// request with the same reply (or accepts and never answers), records what it received, and stops
// by itself after a minute at the latest.
class LoopbackHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        bool answer = true; // false: accept, read, and keep the connection open without a word
    };

    struct Request
    {
        std::string method;
        std::string target;
        std::string headers; // the header lines as sent
        std::string body;
    };

    // A port on 127.0.0.1 that refuses connections: bound, never listening.
    class RefusingPort
    {
    public:
        RefusingPort();
        ~RefusingPort();
        RefusingPort(const RefusingPort&) = delete;
        RefusingPort& operator=(const RefusingPort&) = delete;
        int port() const { return portNumber; }
        std::string url() const;

    private:
        int socketHandle = -1;
        int portNumber = 0;
    };

    explicit LoopbackHttpServer(Reply reply);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return portNumber; }
    std::string url(const std::string& path = "/latest") const;

    std::vector<Request> requests() const;
    int connectionsAccepted() const { return accepted.load(); }
    // Waits at most `timeout` until `count` connections have been accepted.
    bool waitForConnections(int count, std::chrono::milliseconds timeout) const;

    // Leaves the proxy variables empty so that curl talks to loopback directly.
    static void clearProxyVariables();

private:
    void run();
    bool readRequest(int connection, Request& request);

    Reply reply;
    int listenHandle = -1;
    int portNumber = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
    mutable std::mutex mutex;
    mutable std::condition_variable acceptedChanged;
    std::vector<Request> received;
    std::vector<int> heldConnections;
    std::thread thread;
};
} // namespace Korvel::Test
