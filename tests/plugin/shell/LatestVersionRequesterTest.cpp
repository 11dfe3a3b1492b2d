/*
 * Runs the version requester against a live HTTP server on loopback and compares what its listener
 * hears with the reply the server was given. A test points the endpoint variable at an address,
 * builds a requester with a recording listener, calls execute() and reads the listener's log
 * straight afterwards, so it counts on the callbacks having run by then. The variable belongs to
 * the whole process, which is why the fixture clears it on both sides of a test.
 */
#include "plugin/LatestVersionRequester.h"
#include "HangCheck.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

using Korvel::LatestVersionRequester;
using Korvel::PluginProperties;
using Korvel::Test::kHangBound;
using Korvel::Test::LoopbackHttpServer;
using namespace std::chrono_literals;

namespace
{
// Turns both callbacks into one ordered list of strings, so a single comparison checks their kind,
// number and order. The list has no lock, so callbacks must not arrive while a test reads it.
class RecordingVersionListener : public Korvel::VersionRequesterListener
{
public:
    void onVersionReceived(juce::String product, juce::String version) override
    {
        calls.push_back("received " + product.toStdString() + " " + version.toStdString());
    }
    void onVersionRequestFailed(juce::String product) override
    {
        calls.push_back("failed " + product.toStdString());
    }

    std::vector<std::string> calls;
};

PluginProperties veltoProperties()
{
    PluginProperties properties;
    properties.productId = "krvlvelto";
    return properties;
}

class LatestVersionRequesterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to precede the first request: a proxy inherited from the shell would otherwise
        // receive what is meant for the loopback server.
        LoopbackHttpServer::clearProxyVariables();
        ::unsetenv(LatestVersionRequester::endPointVariable);
    }
    void TearDown() override { ::unsetenv(LatestVersionRequester::endPointVariable); }

    // Called before a requester is built, so the tests hold whether the address is read in the
    // constructor or in execute(). It overwrites an earlier value, which the loops over several
    // addresses need.
    static void aimAt(const std::string& address)
    {
        ::setenv(LatestVersionRequester::endPointVariable, address.c_str(), 1);
    }
};
} // namespace

TEST_F(LatestVersionRequesterTest, PostsTheProductIdentifier)
{
    LoopbackHttpServer server({200, R"({"version": "1.2.8"})"});
    aimAt(server.url("/latest"));
    RecordingVersionListener listener;
    LatestVersionRequester requester(&listener, veltoProperties());
    requester.execute();

    // The server stores a request before it sends the reply, so once the reply has led to a
    // callback the entry is in this copy.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "product=krvlvelto");
    EXPECT_EQ(listener.calls, std::vector<std::string>{"received krvlvelto 1.2.8"});
}

TEST_F(LatestVersionRequesterTest, ReportsWhatTheReplyNames)
{
    struct Row
    {
        int httpStatus;
        const char* body;
        // An empty list means the listener hears nothing, which is a different outcome from a
        // failed entry.
        std::vector<std::string> calls;
        int stdoutLines;
    };
    // A text version is received, a version of another type is a failure, and a reply without a
    // version at the top level stays silent: {"version": 2} gives "failed krvlvelto", {"latest":
    // "1.3"} gives no call.
    const Row rows[] = {
        {200, R"({"version": "1.3.0"})", {"received krvlvelto 1.3.0"}, 0},
        {200,
         R"({"error": 3, "version": "1.2.9"})",
         {"received krvlvelto 1.2.9"},
         0},                                                           // the error code is not read here
        {404, R"({"version": "2.0"})", {"received krvlvelto 2.0"}, 0}, // nor the status
        {200, R"({"version": 2})", {"failed krvlvelto"}, 0},
        {200, R"({"version": null})", {"failed krvlvelto"}, 0},
        {200, R"({"version": ["1.3"]})", {"failed krvlvelto"}, 0},
        {200, R"(["1.3"])", {}, 0},
        {200, R"({"latest": "1.3"})", {}, 0},
        {200, "<html>busy</html>", {}, 1}, // malformed: the parser's one line
        {200, "", {}, 0},                  // an empty body is not parsed, so no parser message either
        {500, "", {}, 0},
    };
    for (const auto& row : rows)
    {
        LoopbackHttpServer server({row.httpStatus, row.body});
        aimAt(server.url());
        RecordingVersionListener listener;
        LatestVersionRequester requester(&listener, veltoProperties());
        testing::internal::CaptureStdout();
        requester.execute();
        const auto printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(listener.calls, row.calls) << row.body;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), row.stdoutLines)
            << row.body << ": " << printed;
    }
}

TEST_F(LatestVersionRequesterTest, WithoutAnEndPointNothingLeavesTheMachine)
{
    LoopbackHttpServer server({200, R"({"version": "9"})"});
    // Set but empty: no request even where the build names a service.
    aimAt("");
    RecordingVersionListener listener;
    {
        LatestVersionRequester requester(&listener, veltoProperties());
        EXPECT_TRUE(requester.getApiEndPoint().isEmpty());
        const auto start = std::chrono::steady_clock::now();
        requester.execute();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kHangBound);
    }
    // Not set: the build's own setting, which default builds leave empty.
    ::unsetenv(LatestVersionRequester::endPointVariable);
    LatestVersionRequester requester(&listener, veltoProperties());
    EXPECT_EQ(requester.getApiEndPoint(), LatestVersionRequester::builtInEndPoint());
    // A build that names a service would send a real request from here, so execute() runs only
    // when the setting is empty.
    if (LatestVersionRequester::builtInEndPoint().isEmpty())
    {
        const auto start = std::chrono::steady_clock::now();
        requester.execute();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kHangBound);
    }
    // Both requesters report to this one listener, so an empty log covers the pair.
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(server.connectionsAccepted(), 0);
}

TEST_F(LatestVersionRequesterTest, NoServiceOrAnOfflineOnePrintsNothing)
{
    // Every instance asks once, and hosts make many: without a reply there is nothing to say.
    LoopbackHttpServer::RefusingPort offline;
    for (const std::string& address : {std::string(), offline.url()})
    {
        aimAt(address);
        RecordingVersionListener listener;
        LatestVersionRequester requester(&listener, veltoProperties());
        testing::internal::CaptureStdout();
        requester.execute();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "service \"" << address << "\"";
        EXPECT_TRUE(listener.calls.empty());
    }
}

TEST_F(LatestVersionRequesterTest, AnHttpAddressOffThisMachineIsRefused)
{
    // 0.0.0.0 is no loopback address, yet Linux routes a connection to it here: the live server behind
    // it proves that no request went out.
    LoopbackHttpServer server({200, R"({"version": "9"})"});
    // The second address carries the live server's port, so a request that slips through shows up
    // in its connection count.
    for (const std::string address :
         {std::string("http://updates.example.com/latest"),
          "http://0.0.0.0:" + std::to_string(server.port()) + "/latest"})
    {
        aimAt(address);
        RecordingVersionListener listener;
        LatestVersionRequester requester(&listener, veltoProperties());
        const auto start = std::chrono::steady_clock::now();
        requester.execute();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kHangBound) << address;
        EXPECT_TRUE(listener.calls.empty()) << address;
    }
    EXPECT_EQ(server.connectionsAccepted(), 0);
}
