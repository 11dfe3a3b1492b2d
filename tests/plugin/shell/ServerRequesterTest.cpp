/*
 * Checks how a ServerRequester judges an address, encodes a form, parses a reply and turns an HTTP
 * exchange into a single processResult call. The plain tests call static functions and open no
 * connection; those on the fixture aim a TestRequester at a port of this machine, mostly through
 * timeRequest, and then read what it recorded. A request runs to its end on the calling thread, so
 * the record may be read without a lock once request has returned or its thread has been joined. A
 * server has to exist before its requester, because the address contains its port.
 */
#include "plugin/ServerRequester.h"
#include "HangCheck.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

using Korvel::ServerRequester;
using Korvel::Test::kBeforeTheRequestTimesOut;
using Korvel::Test::kHangBound;
using Korvel::Test::LoopbackHttpServer;
using namespace std::chrono_literals;

namespace
{
// A requester aimed at a given address that records the outcome.
class TestRequester : public ServerRequester
{
public:
    explicit TestRequester(std::string address) : endPoint(juce::String::fromUTF8(address.c_str())) {}

    juce::String getApiEndPoint() override { return endPoint; }
    void processResult(ConnectionStatus statusToRecord, juce::String bodyToRecord) override
    {
        // Counted rather than flagged, so that a result delivered twice fails a test just as a
        // missing one does.
        ++calls;
        status = statusToRecord;
        body = bodyToRecord;
    }

    juce::String endPoint;
    int calls = 0;
    // Differs from replied and noConnection, so a test that expects one of those can't pass on the
    // initial value. Where otherReply is expected, it is the call count of 1 that shows a result
    // arrived.
    ConnectionStatus status = otherReply;
    juce::String body;
};

class ServerRequesterTest : public ::testing::Test
{
protected:
    // A request routed through a proxy from the environment would not go straight to the loopback
    // server, so the variables are cleared before the requests of every test here.
    void SetUp() override { LoopbackHttpServer::clearProxyVariables(); }

    // Runs one request on the calling thread and returns how long it took. The steady clock keeps
    // a change of the system time out of the measurement.
    static std::chrono::steady_clock::duration
    timeRequest(TestRequester& requester,
                std::map<juce::String, juce::String> form = {{"product", "krvlvelto"}},
                juce::String token = {})
    {
        const auto start = std::chrono::steady_clock::now();
        requester.request(std::move(form), token);
        return std::chrono::steady_clock::now() - start;
    }
};
} // namespace

TEST(ServerRequesterEndPoint, AcceptsHttpsAnywhereAndHttpOnlyOnLoopback)
{
    struct Row
    {
        const char* address;
        bool accepted;
    };
    // The doubled backslash in the last row is one character in the address. Some URL parsers end
    // the host there and others read on to the "@", so the two would connect to different hosts.
    const Row rows[] = {
        {"https://updates.example.com/latest", true},
        {"HTTPS://updates.example.com:8443/v1/latest?x=1", true},
        {"https://[2001:db8::1]/latest", true},
        {"http://127.0.0.1:8080/latest", true},
        {"http://127.1.2.3/latest", true},
        {"http://localhost:9000", true},
        {"http://[::1]:9000/latest", true},
        {"", false},
        {"updates.example.com/latest", false},
        {"http://updates.example.com/latest", false},
        {"http://192.168.1.10/latest", false},
        {"http://128.0.0.1/latest", false},
        {"http://127.0.0.1.example.com/latest", false},
        {"http://127.0.0.256/latest", false},
        {"http://127.1/latest", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1@updates.example.com/", false}, // the host is the part after "@"
        {"https://user@updates.example.com/", false},
        {"http://127.0.0.1:80x/latest", false},
        {"http://[::1/latest", false},
        {"https:///latest", false},
        {"ftp://127.0.0.1/latest", false},
        {"file:///etc/passwd", false},
        {"https://updates.example.com/a b", false},
        {"http://127.0.0.1\\@updates.example.com/", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ServerRequester::isAcceptedEndPoint(row.address), row.accepted) << row.address;
}

// The map sorts by key, so b and a come out as "a=1&b=2" whatever the order they were given in.
// Escaping keeps a value in one piece: without it "a b&c=d" would be read as a product "a b" and a
// second field c. An empty value keeps its "product=", and an empty form gives an empty body.
TEST(ServerRequesterForm, WritesFieldsInKeyOrderWithEscapedValues)
{
    struct Row
    {
        std::map<juce::String, juce::String> form;
        const char* expected;
    };
    const Row rows[] = {
        {{{"product", "krvlvelto"}}, "product=krvlvelto"},
        {{{"product", "a b&c=d"}}, "product=a%20b%26c%3Dd"},
        {{{"b", "2"}, {"a", "1"}}, "a=1&b=2"},
        {{{"product", ""}}, "product="},
        {{}, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ServerRequester::formBody(row.form), juce::String(row.expected)) << row.expected;
}

TEST(ServerRequesterParse, ReadsTheEnvelopeAndNeverThrows)
{
    // No row expects this as a parsed code, so finding it afterwards proves that errorCode was
    // left alone.
    constexpr int untouched = -77;
    struct Row
    {
        const char* body;
        bool isObject;
        bool success;
        int errorCode;
        // Lines the parser prints: one for text that is not JSON or an error of an unusable type,
        // none otherwise.
        int stdoutLines;
    };
    const Row rows[] = {
        {R"({"version": "1.3"})", true, true, untouched, 0},
        {R"({"error": 0, "version": "1.3"})", true, true, 0, 0},
        {R"({"error": 5})", true, false, 5, 0},
        {R"({"error": -2.7})", true, false, -2, 0}, // cut toward zero
        {R"({"error": 0.4})", true, true, 0, 0},
        {R"({"error": 1e30})", true, false, INT_MAX, 0}, // clamped, not undefined
        {R"({"error": -1e30})", true, false, INT_MIN, 0},
        {R"({"error": 18446744073709551615})", true, false, INT_MAX, 0},
        {R"({"error": -9223372036854775808})", true, false, INT_MIN, 0},
        {R"({"error": true})", true, false, 1, 0},
        {R"({"error": false})", true, true, 0, 0},
        {R"({"error": null})", true, false, untouched, 0},
        {R"({"error": "bad"})", true, false, untouched, 1},
        {R"({"error": [1]})", true, false, untouched, 1},
        {R"([1, 2])", false, true, untouched, 0},
        {R"("text")", false, true, untouched, 0},
        {"not json", false, false, untouched, 1},
        {"", false, false, untouched, 1},
        {R"({"version": )", false, false, untouched, 1},
        {"1e999", false, false, untouched, 1},
    };
    for (const auto& row : rows)
    {
        bool success = false;
        int errorCode = untouched;
        // GoogleTest allows one capture of stdout at a time, so each round must end its own with
        // GetCapturedStdout before the next begins.
        testing::internal::CaptureStdout();
        nlohmann::json reply;
        // The macro also catches what would otherwise leave the loop with the capture still open.
        // The reply is declared outside it so that the checks below can see it.
        EXPECT_NO_THROW(reply = ServerRequester::parseServerResponse(juce::String::fromUTF8(row.body),
                                                                     success, errorCode));
        const auto printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reply.is_object(), row.isObject) << row.body;
        EXPECT_EQ(success, row.success) << row.body;
        EXPECT_EQ(errorCode, row.errorCode) << row.body;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), row.stdoutLines)
            << row.body << ": " << printed;
    }
}

TEST_F(ServerRequesterTest, PostsExactlyTheFormBody)
{
    LoopbackHttpServer server({200, R"({"version": "1.2.8"})"});
    TestRequester requester(server.url("/v1/latest"));
    // Given with product first; the body expected below has client first, in key order.
    timeRequest(requester, {{"product", "a b&c=d"}, {"client", "velto"}});

    const auto requests = server.requests();
    // An ASSERT, because the lines below index the first request and must not run on an empty
    // list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/latest");
    EXPECT_EQ(requests[0].body, "client=velto&product=a%20b%26c%3Dd");
    EXPECT_NE(requests[0].headers.find("application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_EQ(requests[0].headers.find("Authorization"), std::string::npos);
    EXPECT_EQ(requester.calls, 1);
    EXPECT_EQ(requester.status, ServerRequester::replied);
    EXPECT_EQ(requester.body, R"({"version": "1.2.8"})");
}

TEST_F(ServerRequesterTest, SendsATokenOnlyWhenGiven)
{
    LoopbackHttpServer server({200, "{}"});
    TestRequester requester(server.url());
    // The caller passes the bare token; the requester adds the "Bearer " scheme in front.
    timeRequest(requester, {{"product", "krvlvelto"}}, "abc123");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].headers.find("Authorization: Bearer abc123"), std::string::npos)
        << requests[0].headers;
}

// A result of replied takes both a 200 and a body that is neither empty nor too long. A 404 still
// hands its body on, but as otherReply.
TEST_F(ServerRequesterTest, StatusFollowsTheHttpStatusAndTheBody)
{
    struct Row
    {
        int httpStatus;
        std::string body;
        ServerRequester::ConnectionStatus status;
        std::string handedOn;
    };
    // The limit is inclusive: exactly maxBodyBytes passes, one byte more doesn't. Parentheses
    // matter here, since braces would be taken as a list of two characters.
    const std::string justFits(ServerRequester::maxBodyBytes, 'x');
    const std::string tooLong(ServerRequester::maxBodyBytes + 1, 'x');
    const Row rows[] = {
        {200, R"({"version": "1.3"})", ServerRequester::replied, R"({"version": "1.3"})"},
        {404, R"({"version": "1.3"})", ServerRequester::otherReply, R"({"version": "1.3"})"},
        {500, "", ServerRequester::otherReply, ""},
        {200, "", ServerRequester::otherReply, ""},
        {200, justFits, ServerRequester::replied, justFits},
        {200, tooLong, ServerRequester::otherReply, ""}, // unreadable: nothing is handed on
    };
    for (const auto& row : rows)
    {
        // A new server and requester for every row, so that the call count starts at 0 and no
        // earlier outcome lingers.
        LoopbackHttpServer server({row.httpStatus, row.body});
        TestRequester requester(server.url());
        timeRequest(requester);
        EXPECT_EQ(requester.calls, 1) << row.httpStatus;
        // Prints the size instead of the body, which can be maxBodyBytes long.
        EXPECT_EQ(requester.status, row.status) << row.httpStatus << " " << row.body.size();
        EXPECT_EQ(requester.body.toStdString(), row.handedOn) << row.httpStatus;
    }
}

TEST_F(ServerRequesterTest, ARefusedConnectionEndsQuicklyAsNoConnection)
{
    LoopbackHttpServer::RefusingPort port;
    TestRequester requester(port.url());
    // Finishing before the time-out shows that the refusal itself ended the request.
    EXPECT_LT(timeRequest(requester), kBeforeTheRequestTimesOut);
    EXPECT_EQ(requester.calls, 1);
    EXPECT_EQ(requester.status, ServerRequester::noConnection);
    EXPECT_TRUE(requester.body.isEmpty());
}

TEST_F(ServerRequesterTest, RefusedAddressesNeverConnect)
{
    LoopbackHttpServer server({200, R"({"version": "9"})"});
    const auto port = std::to_string(server.port());
    // All of these would reach the test's own server if they were let through.
    const std::string addresses[] = {
        "", "127.0.0.1:" + port + "/latest", "ftp://127.0.0.1:" + port + "/latest",
        "http://127.1:" + port + "/latest", "http://x@127.0.0.1:" + port + "/latest"};
    for (const auto& address : addresses)
    {
        TestRequester requester(address);
        EXPECT_LT(timeRequest(requester), kHangBound) << address;
        EXPECT_EQ(requester.calls, 1) << address;
        // A rejected address is reported with the same status as a refused connection, and
        // processResult is still called.
        EXPECT_EQ(requester.status, ServerRequester::noConnection) << address;
    }
    // Leaves time for a late connection to be accepted; a count read at once could miss it.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.connectionsAccepted(), 0);
}

// A cancel is remembered even when nothing is running: the next request opens no connection, yet
// still reports its result once, as noConnection.
TEST_F(ServerRequesterTest, ACancelBeforeTheRequestIsNotLost)
{
    LoopbackHttpServer server({200, R"({"version": "9"})"});
    TestRequester requester(server.url());
    requester.cancelRequest();
    EXPECT_LT(timeRequest(requester), kHangBound);
    EXPECT_EQ(requester.calls, 1);
    EXPECT_EQ(requester.status, ServerRequester::noConnection);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(server.connectionsAccepted(), 0);
}

TEST_F(ServerRequesterTest, ACancelWhileWaitingForTheReplyEndsTheRequestPromptly)
{
    LoopbackHttpServer server({200, "", false});
    TestRequester requester(server.url());
    // Since request blocks its caller, it runs on a second thread and leaves this one free to
    // cancel it.
    std::thread worker([&] { requester.request({{"product", "krvlvelto"}}, {}); });
    // Without this wait the cancel could come before the request had connected, which is the case
    // of the test above.
    ASSERT_TRUE(server.waitForConnections(1, kHangBound));

    const auto start = std::chrono::steady_clock::now();
    requester.cancelRequest();
    // The join is part of the measured time, so the bound covers the return of request as well. It
    // also makes the worker's plain writes to calls and status visible here.
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBeforeTheRequestTimesOut);
    EXPECT_EQ(requester.calls, 1);
    EXPECT_EQ(requester.status, ServerRequester::noConnection);
}
