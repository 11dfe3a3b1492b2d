#include "RenderTestKit.h"

#include "ui/render/OpenGLContextHolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace Korvel;
using namespace Korvel::Test;

// Without a window the context never starts: these drive the holder's passes by hand, with a seam in place of
// the OpenGL calls.

namespace
{
constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

// An OpenGL client that counts its set-ups and closings.
class FakeClient : public CountingRenderer
{
public:
    ~FakeClient() override { leaveOpenGLContext(); }

    bool useOpenGL() const override { return true; }

    int initialised = 0;
    int released = 0;

protected:
    void initOpenGL() override { ++initialised; }
    void releaseOpenGL() override { ++released; }
};

class TestHolder : public UI::OpenGLContextHolder
{
public:
    using OpenGLContextHolder::OpenGLContextHolder;
    using OpenGLContextHolder::checkComponents;

    void addNullRecord() { clients.add(Client{}); }

    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> drawn;

protected:
    void drawClient(UI::CachedRenderer& client, juce::Rectangle<int> viewport) override
    {
        drawn.emplace_back(&client, viewport);
    }
};

struct HolderFixture : ::testing::Test
{
    CountingRenderer top;
    std::unique_ptr<TestHolder> holder;

    HolderFixture()
    {
        top.setSize(640, 480);
        top.setVisible(true);
        holder = std::make_unique<TestHolder>(top);
    }

    // What a frame does, without the OpenGL calls.
    void frame()
    {
        holder->drawn.clear();
        holder->checkComponents(false, true);
    }
};
} // namespace

TEST(OpenGLContextHolderViewport, FollowsTheRenderingScaleAndCountsRowsFromTheBottom)
{
    struct Case
    {
        juce::Rectangle<int> bounds;
        float scale;
        int topHeight;
        juce::Rectangle<int> viewport;
    };
    for (const Case c : {
             Case{{10, 20, 100, 50}, 2.0f, 640, {20, 1140, 200, 100}},
             Case{{1, 1, 3, 3}, 1.5f, 100, {1, 144, 5, 5}}, // x0 floor(1.5), x1 ceil(6.0)
             Case{{0, 0, 1200, 640}, 1.0f, 640, {0, 0, 1200, 640}},
             Case{{-5, -5, 10, 10}, 1.25f, 10, {-7, 6, 14, 14}},
         })
    {
        SCOPED_TRACE(c.bounds.toString() + " at " + juce::String(c.scale));
        EXPECT_EQ(UI::OpenGLContextHolder::getViewport(c.bounds, c.scale, c.topHeight), c.viewport);
    }
}

TEST(OpenGLContextHolderViewport, SaturatesBeyondTheIntRange)
{
    const auto far = UI::OpenGLContextHolder::getViewport({kMaxInt - 10, kMinInt + 10, 1000, 1000}, 4.0f, kMaxInt);
    EXPECT_EQ(far, juce::Rectangle<int>(kMaxInt, kMaxInt, 0, 0)); // H - y1 is INT_MAX - INT_MIN

    const auto wide = UI::OpenGLContextHolder::getViewport({kMinInt, 0, kMaxInt, 10}, 2.0f, kMaxInt);
    EXPECT_EQ(wide.getX(), kMinInt);
    EXPECT_EQ(wide.getWidth(), kMaxInt); // x1 - x0 beyond the range

    const auto tall = UI::OpenGLContextHolder::getViewport({0, kMaxInt - 1, 10, 10}, 1.0f, 0);
    EXPECT_EQ(tall.getY(), kMinInt + 1); // 0 - INT_MAX

    const auto notANumber =
        UI::OpenGLContextHolder::getViewport({1, 2, 3, 4}, std::numeric_limits<float>::quiet_NaN(), 10);
    EXPECT_EQ(notANumber, juce::Rectangle<int>());
}

TEST_F(HolderFixture, AClientIsSetUpInOnePassAndDrawnFromTheNext)
{
    FakeClient client;
    client.setBounds(10, 20, 100, 50);
    top.addAndMakeVisible(client);
    top.addCachedRenderer(&client);
    top.setOpenGlContextHolder(holder.get());
    ASSERT_TRUE(holder->hasClient(client));

    holder->newOpenGLContextCreated();
    EXPECT_EQ(client.initialised, 1);

    frame();
    ASSERT_EQ(holder->drawn.size(), 1u);
    EXPECT_EQ(holder->drawn[0].first, &client);
    EXPECT_EQ(holder->drawn[0].second, juce::Rectangle<int>(10, 480 - 70, 100, 50));
    EXPECT_EQ(client.getOpenGLArea(), juce::Rectangle<int>(10, 20, 100, 50));

    // Hidden: closed by the next pass, not drawn.
    client.setVisible(false);
    frame();
    EXPECT_EQ(client.released, 1);
    EXPECT_TRUE(holder->drawn.empty());

    // Shown: set up by the next pass, drawn from the one after.
    client.setVisible(true);
    frame();
    EXPECT_EQ(client.initialised, 2);
    EXPECT_TRUE(holder->drawn.empty());
    frame();
    EXPECT_EQ(holder->drawn.size(), 1u);

    // Moves reach the record the frame reads.
    client.setTopLeftPosition(30, 40);
    frame();
    ASSERT_EQ(holder->drawn.size(), 1u);
    EXPECT_EQ(holder->drawn[0].second, juce::Rectangle<int>(30, 480 - 90, 100, 50));

    // The closing pass closes every client that is set up, whatever it shows.
    holder->openGLContextClosing();
    EXPECT_EQ(client.released, 2);
    EXPECT_FALSE(holder->isContextLive());
}

TEST_F(HolderFixture, AClientUnderAHiddenParentStaysSetUpButIsNotDrawn)
{
    CountingRenderer section;
    section.setBounds(0, 0, 300, 300);
    FakeClient client;
    client.setBounds(10, 10, 50, 50);
    top.addAndMakeVisible(section);
    top.addCachedRenderer(&section);
    section.addAndMakeVisible(client);
    section.addCachedRenderer(&client);
    top.setOpenGlContextHolder(holder.get());

    holder->newOpenGLContextCreated();
    frame();
    EXPECT_EQ(holder->drawn.size(), 1u);

    section.setVisible(false);
    frame();
    EXPECT_TRUE(holder->drawn.empty());
    EXPECT_EQ(client.released, 0);

    section.setVisible(true);
    frame();
    EXPECT_EQ(holder->drawn.size(), 1u);
    EXPECT_EQ(client.initialised, 1);
}

TEST_F(HolderFixture, AClientOutsideTheTopStaysInactiveUntilItMovesIn)
{
    FakeClient client;
    client.setBounds(0, 0, 20, 20);
    client.setOpenGlContextHolder(holder.get());
    holder->newOpenGLContextCreated();
    frame();
    EXPECT_EQ(client.initialised, 0);

    top.addAndMakeVisible(client);
    frame();
    EXPECT_EQ(client.initialised, 1);
    frame();
    EXPECT_EQ(holder->drawn.size(), 1u);

    top.removeChildComponent(&client);
    frame();
    EXPECT_EQ(client.released, 1);
}

TEST_F(HolderFixture, NullRecordsAreSkippedByEveryPass)
{
    FakeClient client;
    client.setBounds(0, 0, 20, 20);
    top.addAndMakeVisible(client);
    holder->addNullRecord();
    client.setOpenGlContextHolder(holder.get());
    holder->addNullRecord();

    holder->newOpenGLContextCreated();
    frame();
    holder->openGLContextClosing();
    EXPECT_EQ(client.initialised, 1);
    EXPECT_EQ(holder->drawn.size(), 1u);
    EXPECT_EQ(client.released, 1);
}

TEST_F(HolderFixture, TakesItsHolderOnceAndListsAClientOnce)
{
    FakeClient client;
    top.addAndMakeVisible(client);
    client.setOpenGlContextHolder(holder.get());

    CountingRenderer otherTop;
    TestHolder other(otherTop);
    client.setOpenGlContextHolder(&other);
    EXPECT_EQ(client.getOpenGlContextHolder(), holder.get());
    EXPECT_EQ(other.getNumClients(), 0);

    // Registered again through the holder itself: still one client.
    EXPECT_FALSE(holder->addClient(client));
    EXPECT_EQ(holder->getNumClients(), 1);

    // A component that does not ask for OpenGL is never a client, but passes the holder on.
    CountingRenderer plain, plainChild;
    plain.addCachedRenderer(&plainChild);
    plain.setOpenGlContextHolder(holder.get());
    EXPECT_EQ(plainChild.getOpenGlContextHolder(), holder.get());
    EXPECT_EQ(holder->getNumClients(), 1);

    // Children linked later take it from their parent.
    FakeClient late;
    plain.addCachedRenderer(&late);
    EXPECT_TRUE(holder->hasClient(late));
}

TEST_F(HolderFixture, ADeletedClientIsForgottenWithoutAPassWhileTheContextIsNotLive)
{
    auto client = std::make_unique<FakeClient>();
    top.addAndMakeVisible(*client);
    client->setOpenGlContextHolder(holder.get());
    ASSERT_EQ(holder->getNumClients(), 1);

    client.reset();
    EXPECT_EQ(holder->getNumClients(), 0);
    frame();
    EXPECT_TRUE(holder->drawn.empty());
}

TEST_F(HolderFixture, DeletingTheHolderFirstLeavesNoClientPointingAtIt)
{
    FakeClient client;
    top.addAndMakeVisible(client);
    client.setOpenGlContextHolder(holder.get());

    // Nothing of the holder may be reached afterwards: not by the client's moves, nor by its destructor
    // (ASan sees a use after free).
    holder.reset();
    client.setVisible(false);
    client.setTopLeftPosition(5, 5);
    EXPECT_EQ(client.getOpenGlContextHolder(), nullptr);
}
