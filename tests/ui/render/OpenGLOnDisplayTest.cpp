#include "ui/render/CachedRenderer.h"
#include "ui/render/OpenGLContextHolder.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

using namespace Korvel;
using namespace Korvel::Test;

// A real context on a private virtual display (run-on-xvfb.sh; ctest label `display`), checked through the
// screen's pixels. Xvfb renders as fast as it can: continuous repainting stops before anything idles.

namespace
{
const juce::Colour kBackground(0xFF404040), kCacheTop(0xFFFF0000), kCacheBottom(0xFF0000FF),
    kOpenGL(0xFF00FF00);
const juce::Rectangle<int> kWindow(0, 0, 320, 240), kClient(40, 30, 120, 90);

// Outlives the client, so a test can see its last calls.
struct ClientCalls
{
    std::atomic<int> initialised{0};
    std::atomic<int> released{0};
    std::atomic<int> drawn{0};
    std::atomic<int> initialisedOnMessageThread{0};
};

class Client : public UI::CachedRenderer
{
public:
    explicit Client(std::shared_ptr<ClientCalls> c) : calls(std::move(c)) {}
    ~Client() override { leaveOpenGLContext(); }

    bool useOpenGL() const override { return true; }

    // Render thread reads it.
    std::atomic<bool> fillInOpenGL{false};

protected:
    void initOpenGL() override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++calls->initialisedOnMessageThread;
        ++calls->initialised;
    }

    void releaseOpenGL() override { ++calls->released; }

    void drawOpenGL() override
    {
        using namespace juce::gl;
        if (fillInOpenGL.load())
        {
            // The whole context: the holder's scissor must keep it inside the client.
            glClearColor(kOpenGL.getFloatRed(), kOpenGL.getFloatGreen(), kOpenGL.getFloatBlue(), 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        ++calls->drawn;
    }

    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override
    {
        g.setColour(kCacheTop);
        g.fillRect(area.removeFromTop(area.getHeight() / 2));
        g.setColour(kCacheBottom);
        g.fillRect(area);
    }

private:
    std::shared_ptr<ClientCalls> calls;
};

class Background : public UI::CachedRenderer
{
protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float>) override { g.fillAll(kBackground); }
};

class CountingHolder : public UI::OpenGLContextHolder
{
public:
    using OpenGLContextHolder::OpenGLContextHolder;

    void renderOpenGL() override
    {
        OpenGLContextHolder::renderOpenGL();
        ++frames;
    }

    std::atomic<int> frames{0};
};

// An editor in miniature: a background on the desktop with the context attached, one OpenGL client in it.
struct Window
{
    std::shared_ptr<ClientCalls> calls = std::make_shared<ClientCalls>();
    std::unique_ptr<Background> background = std::make_unique<Background>();
    std::unique_ptr<Client> client = std::make_unique<Client>(calls);
    std::unique_ptr<CountingHolder> holder;

    Window()
    {
        background->setBounds(kWindow);
        client->setBounds(kClient);
        background->addAndMakeVisible(*client);
        background->addCachedRenderer(client.get());
        background->addToDesktop(0);
        background->setVisible(true);
        holder = std::make_unique<CountingHolder>(*background);
        background->setOpenGlContextHolder(holder.get());
    }

    ~Window() { tearDown(); }

    // The editor's order: stop listening to the clients, detach, delete the holder, then the components.
    void tearDown()
    {
        if (holder != nullptr)
        {
            holder->getContext().setContinuousRepainting(false);
            if (client != nullptr)
                client->removeComponentListener(holder.get());
            holder->getContext().detach();
            holder.reset();
        }
        client.reset();
        background.reset();
    }

    bool waitForFrames(int count)
    {
        const int target = holder->frames.load() + count;
        return runMessageLoopUntil([&] { return holder->frames.load() >= target; });
    }
};

bool near(juce::Colour a, juce::Colour b)
{
    const auto close = [](juce::uint8 x, juce::uint8 y) { return std::abs(int(x) - int(y)) <= 3; };
    return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) && close(a.getBlue(), b.getBlue());
}

struct Probe
{
    int x, y;
    juce::Colour expected;
};

// Takes screenshots until every probe shows its colour (a frame may not have reached the screen yet).
::testing::AssertionResult screenShows(std::initializer_list<Probe> probes)
{
    juce::String mismatch = "no screenshot";
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const auto screen = takeScreenshot();
        if (screen.isValid())
        {
            mismatch = {};
            for (const auto& p : probes)
                if (!near(screen.getPixelAt(p.x, p.y), p.expected))
                    mismatch << "(" << p.x << ", " << p.y << ") is " << screen.getPixelAt(p.x, p.y).toString()
                             << ", not " << p.expected.toString() << "; ";
            if (mismatch.isEmpty())
                return ::testing::AssertionSuccess();
        }
        runMessageLoopFor(100);
    }
    return ::testing::AssertionFailure() << mismatch;
}

class OpenGLOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!hasTestDisplay())
            GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
    }
};
} // namespace

TEST_F(OpenGLOnDisplay, AClientIsSetUpOnTheRenderThreadAndDrawsOnlyInItsRectangle)
{
    Window window;
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->drawn.load() >= 3; }));
    EXPECT_EQ(window.calls->initialised.load(), 1);
    EXPECT_EQ(window.calls->initialisedOnMessageThread.load(), 0);

    window.client->fillInOpenGL = true;
    const auto inner = kClient.reduced(2);
    EXPECT_TRUE(screenShows({
        {kClient.getCentreX(), kClient.getCentreY(), kOpenGL},
        {inner.getX(), inner.getY(), kOpenGL},
        {inner.getRight() - 1, inner.getBottom() - 1, kOpenGL},
        {kClient.getX() - 2, kClient.getCentreY(), kBackground},
        {kClient.getRight() + 1, kClient.getCentreY(), kBackground},
        {kClient.getCentreX(), kClient.getY() - 2, kBackground},
        {kClient.getCentreX(), kClient.getBottom() + 1, kBackground},
        {kWindow.getRight() - 5, kWindow.getBottom() - 5, kBackground},
    }));
}

TEST_F(OpenGLOnDisplay, TheCachedImageShowsThroughTheTexture)
{
    Window window;
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->drawn.load() >= 3; }));

    // Top half and bottom half the right way up, and nothing of it outside the client.
    EXPECT_TRUE(screenShows({
        {kClient.getCentreX(), kClient.getY() + 10, kCacheTop},
        {kClient.getCentreX(), kClient.getBottom() - 10, kCacheBottom},
        {kClient.getX() + 3, kClient.getY() + 3, kCacheTop},
        {kClient.getRight() - 3, kClient.getBottom() - 3, kCacheBottom},
        {kClient.getX() - 2, kClient.getCentreY(), kBackground},
        {kClient.getCentreX(), kClient.getBottom() + 1, kBackground},
    }));
}

TEST_F(OpenGLOnDisplay, AHiddenClientClosesWithinAFewFramesAndRestartsWhenShown)
{
    Window window;
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->drawn.load() >= 3; }));

    const int framesBefore = window.holder->frames.load();
    window.client->setVisible(false);
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->released.load() == 1; }));
    EXPECT_LE(window.holder->frames.load() - framesBefore, 3);

    const int drawnWhileHidden = window.calls->drawn.load();
    ASSERT_TRUE(window.waitForFrames(5));
    EXPECT_EQ(window.calls->drawn.load(), drawnWhileHidden);

    window.client->setVisible(true);
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->drawn.load() > drawnWhileHidden + 2; }));
    EXPECT_EQ(window.calls->initialised.load(), 2);
    EXPECT_TRUE(screenShows({{kClient.getCentreX(), kClient.getY() + 10, kCacheTop}}));
}

TEST_F(OpenGLOnDisplay, DeletingALiveClientClosesItWhileItIsWhole)
{
    Window window;
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->drawn.load() >= 3; }));

    window.client.reset();
    // Closed on the render thread before the destructor went on.
    EXPECT_EQ(window.calls->released.load(), 1);
    EXPECT_EQ(window.holder->getNumClients(), 0);

    const int drawn = window.calls->drawn.load();
    ASSERT_TRUE(window.waitForFrames(5));
    EXPECT_EQ(window.calls->drawn.load(), drawn);
    EXPECT_TRUE(screenShows({{kClient.getCentreX(), kClient.getCentreY(), kBackground}}));
}

TEST_F(OpenGLOnDisplay, EditorStyleTeardownsRunClean)
{
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        Window window;
        ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->drawn.load() >= 1; }));
        window.tearDown();
        // The detach's closing pass closed the client while it was whole.
        EXPECT_EQ(window.calls->released.load(), 1);
        EXPECT_EQ(window.calls->initialised.load(), 1);
    }
}
