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
const juce::Rectangle<int> kWindow(0, 0, 320, 240), kClient(40, 30, 120, 90), kMetronome(280, 190, 20, 20);

// Outlives the client, so a test can see its last calls.
struct ClientCalls
{
    std::atomic<int> initialised{0};
    std::atomic<int> released{0};
    std::atomic<int> drawn{0};
    std::atomic<int> initialisedOnMessageThread{0};
    // The clock's frame count when the client was closed, so a busy message thread's late look does not count.
    std::atomic<int> clockAtRelease{-1};
};

class Client : public UI::CachedRenderer
{
public:
    explicit Client(std::shared_ptr<ClientCalls> c, std::shared_ptr<ClientCalls> clockCalls = {})
        : calls(std::move(c)), clock(std::move(clockCalls))
    {
    }
    ~Client() override { leaveOpenGLContext(); }

    bool useOpenGL() const override { return true; }

    // Render thread reads it.
    std::atomic<bool> fillInOpenGL{false};
    // Read under the message-manager lock by the paint on the render thread.
    juce::Colour top = kCacheTop;

protected:
    void initOpenGL() override
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++calls->initialisedOnMessageThread;
        ++calls->initialised;
    }

    void releaseOpenGL() override
    {
        if (clock != nullptr)
            calls->clockAtRelease = clock->drawn.load();
        ++calls->released;
    }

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
        g.setColour(top);
        g.fillRect(area.removeFromTop(area.getHeight() / 2));
        g.setColour(kCacheBottom);
        g.fillRect(area);
    }

private:
    std::shared_ptr<ClientCalls> calls, clock;
};

class Background : public UI::CachedRenderer
{
protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float>) override { g.fillAll(kBackground); }
};

// An editor in miniature: a background on the desktop with the context attached, the OpenGL client under
// test in it, and a second one that stays shown, so its draws count the frames. (The holder is not
// subclassed: the render thread calls it from the moment its constructor attaches the context.)
struct Window
{
    std::shared_ptr<ClientCalls> calls = std::make_shared<ClientCalls>();
    std::shared_ptr<ClientCalls> frames = std::make_shared<ClientCalls>();
    std::unique_ptr<Background> background = std::make_unique<Background>();
    std::unique_ptr<Client> client = std::make_unique<Client>(calls, frames);
    std::unique_ptr<Client> metronome = std::make_unique<Client>(frames);
    std::unique_ptr<UI::OpenGLContextHolder> holder;

    Window()
    {
        background->setBounds(kWindow);
        for (auto* c : {client.get(), metronome.get()})
        {
            background->addAndMakeVisible(*c);
            background->addCachedRenderer(c);
        }
        client->setBounds(kClient);
        metronome->setBounds(kMetronome);
        background->addToDesktop(0);
        background->setVisible(true);
        holder = std::make_unique<UI::OpenGLContextHolder>(*background);
        background->setOpenGlContextHolder(holder.get());
    }

    ~Window() { tearDown(); }

    // The editor's order: stop listening to the clients, detach, delete the holder, then the components.
    void tearDown()
    {
        if (holder != nullptr)
        {
            holder->getContext().setContinuousRepainting(false);
            for (auto* c : {client.get(), metronome.get()})
                if (c != nullptr)
                    c->removeComponentListener(holder.get());
            holder->getContext().detach();
            holder.reset();
        }
        client.reset();
        metronome.reset();
        background.reset();
    }

    bool waitForFrames(int count)
    {
        const int target = frames->drawn.load() + count;
        return runMessageLoopUntil([&] { return frames->drawn.load() >= target; });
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

    // New looks while it renders (as a skin change drops the image on the message thread): the last one
    // reaches the screen.
    for (int i = 0; i < 20; ++i)
    {
        window.client->top = juce::Colour::fromHSV(static_cast<float>(i) / 20.0f, 1.0f, 1.0f, 1.0f);
        window.client->clearCache(true);
        window.client->repaint();
        runMessageLoopFor(i % 4);
    }
    EXPECT_TRUE(screenShows({
        {kClient.getCentreX(), kClient.getY() + 10, window.client->top},
        {kClient.getCentreX(), kClient.getBottom() - 10, kCacheBottom},
    }));
}

TEST_F(OpenGLOnDisplay, AHiddenClientClosesWithinAFewFramesAndRestartsWhenShown)
{
    Window window;
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->drawn.load() >= 3; }));

    const int framesBefore = window.frames->drawn.load();
    window.client->setVisible(false);
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->released.load() == 1; }));
    EXPECT_LE(window.calls->clockAtRelease.load() - framesBefore, 3);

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
    EXPECT_EQ(window.holder->getNumClients(), 1);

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
