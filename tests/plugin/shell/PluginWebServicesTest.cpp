#include "plugin/PluginWebServices.h"
#include "HangCheck.h"
#include "LoopbackHttpServer.h"
#include "plugin/LatestVersionRequester.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

using Korvel::LatestVersionRequester;
using Korvel::PluginProperties;
using Korvel::PluginWebServices;
using Korvel::Test::kBeforeTheRequestTimesOut;
using Korvel::Test::kHangBound;
using Korvel::Test::LoopbackHttpServer;
using namespace std::chrono_literals;

namespace
{
class RecordingListener : public PluginWebServices::Listener
{
public:
    void onNewVersionAvailable(juce::String current, juce::String latest) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(current.toStdString() + " -> " + latest.toStdString());
    }

    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

private:
    std::mutex mutex;
    std::vector<std::string> calls;
};

// Queued after the request: when it runs, everything before it has ended.
class SignalAction : public Korvel::Action
{
public:
    struct Latch
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;

        bool wait()
        {
            std::unique_lock<std::mutex> lock(mutex);
            return changed.wait_for(lock, kHangBound, [this] { return done; });
        }
    };

    explicit SignalAction(Latch& latchToUse) : latch(latchToUse) {}
    void execute() override
    {
        {
            std::lock_guard<std::mutex> lock(latch.mutex);
            latch.done = true;
        }
        latch.changed.notify_all();
    }

private:
    Latch& latch;
};

PluginProperties veltoProperties()
{
    PluginProperties properties;
    properties.productId = "krvlvelto";
    return properties;
}

class PluginWebServicesTest : public ::testing::Test
{
protected:
    void SetUp() override { LoopbackHttpServer::clearProxyVariables(); }
    void TearDown() override { ::unsetenv(LatestVersionRequester::endPointVariable); }

    static void queueUpdateCheck(PluginWebServices& services, const std::string& address)
    {
        ::setenv(LatestVersionRequester::endPointVariable, address.c_str(), 1);
        services.getQueue().addAction(std::make_unique<LatestVersionRequester>(&services, veltoProperties()));
    }
};
} // namespace

TEST(PluginWebServices, TheBuiltInVersionIsTheProjectVersion)
{
    EXPECT_STREQ(PluginWebServices::currentVersion, "1.2.8");
}

TEST_F(PluginWebServicesTest, AnnouncesOnlyLaterVersionsOnce)
{
    struct Row
    {
        const char* version;
        bool announced;
    };
    const Row rows[] = {
        {"1.2.9", true},  {"1.3", true},    {"2", true},    {"1.10.0", true}, {"1.2.10", true},
        {"1.2.8", false}, {"1.2.7", false}, {"1.2", false}, {"0.9.9", false},
    };
    for (const auto& row : rows)
    {
        LoopbackHttpServer server({200, std::string(R"({"version": ")") + row.version + "\"}"});
        RecordingListener listener;
        SignalAction::Latch latch;
        {
            PluginWebServices services(&listener);
            queueUpdateCheck(services, server.url());
            services.getQueue().addAction(std::make_unique<SignalAction>(latch));
            ASSERT_TRUE(latch.wait()) << row.version;
        }
        const auto expected = row.announced ? std::vector<std::string>{std::string("1.2.8 -> ") + row.version}
                                            : std::vector<std::string>{};
        EXPECT_EQ(listener.snapshot(), expected) << row.version;
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(PluginWebServicesTest, AFailedRequestShowsNothing)
{
    for (const char* body : {R"({"version": 2})", R"({"version": null})"})
    {
        LoopbackHttpServer server({200, body});
        RecordingListener listener;
        SignalAction::Latch latch;
        {
            PluginWebServices services(&listener);
            queueUpdateCheck(services, server.url());
            services.getQueue().addAction(std::make_unique<SignalAction>(latch));
            ASSERT_TRUE(latch.wait()) << body;
        }
        EXPECT_TRUE(listener.snapshot().empty()) << body;
    }
}

TEST_F(PluginWebServicesTest, DestroyingWhileTheServiceIsSilentReturnsPromptly)
{
    LoopbackHttpServer server({200, "", false});
    RecordingListener listener;
    for (int round = 0; round < 4; ++round)
    {
        auto services = std::make_unique<PluginWebServices>(&listener);
        queueUpdateCheck(*services, server.url());
        ASSERT_TRUE(server.waitForConnections(round + 1, kHangBound)) << "round " << round;

        const auto start = std::chrono::steady_clock::now();
        services.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kBeforeTheRequestTimesOut) << "round " << round;
    }
    // And when deletion comes before the request has gone out.
    for (int round = 0; round < 20; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            PluginWebServices services(&listener);
            queueUpdateCheck(services, server.url());
            if (round % 2 == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(round % 5));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, kBeforeTheRequestTimesOut) << "round " << round;
    }
    EXPECT_TRUE(listener.snapshot().empty());
}
