#include "effect/ui/CascadeVisualizerControl.h"

#include "dsp/blocks/Spectrogram.h"
#include "support/BlockTestKit.h"
#include "support/Signals.h"
#include "ui/layout/Colors.h"
#include "ui/render/OpenGLContextHolder.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

using namespace Korvel;
using namespace Korvel::Test;

// The display on a real OpenGL context on the private virtual display (run-on-xvfb.sh; ctest label
// `display`), checked through the screen's pixels. An 800 x 320 display: rows 20 px high, dots of radius 7.

namespace
{
const juce::Colour kBackground(0xFF404040);
const juce::Rectangle<int> kWindow(0, 0, 840, 380), kDisplay(20, 40, 800, 320);

struct GLCalls
{
    std::atomic<int> initialised{0};
    std::atomic<int> released{0};
    std::atomic<int> drawn{0};
    std::atomic<int> onMessageThread{0};
};

// The display, counting its OpenGL hooks.
class CountedDisplay : public CascadeVisualizerControl
{
public:
    explicit CountedDisplay(std::shared_ptr<GLCalls> c) : calls(std::move(c)) {}

protected:
    void initOpenGL() override
    {
        count(calls->initialised);
        CascadeVisualizerControl::initOpenGL();
    }
    void releaseOpenGL() override
    {
        count(calls->released);
        CascadeVisualizerControl::releaseOpenGL();
    }
    void drawOpenGL() override
    {
        CascadeVisualizerControl::drawOpenGL();
        count(calls->drawn);
    }

private:
    void count(std::atomic<int>& counter)
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread()) ++calls->onMessageThread;
        ++counter;
    }

    std::shared_ptr<GLCalls> calls;
};

class Background : public UI::CachedRenderer
{
protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float>) override { g.fillAll(kBackground); }
};

// A real analysis of one channel at 48 kHz.
struct Analysis
{
    explicit Analysis(const std::vector<float>& signal)
        : spectrogram(std::make_shared<DSP::Spectrogram>()), kit(spectrogram, 1, 48000.0f)
    {
        spectrogram->setHasUI(true);
        for (unsigned long p = 0; p < signal.size(); p += 512)
        {
            const unsigned long n = std::min(512ul, static_cast<unsigned long>(signal.size()) - p);
            TestAudio audio(1);
            audio.set(0, {signal.begin() + static_cast<long>(p), signal.begin() + static_cast<long>(p + n)});
            DSP::SpectrogramData data;
            data.bus = audio.bus();
            kit.runBlock(n, [&] { spectrogram->processBlock(data, n, {0, 1, false}); });
        }
    }

    const DSP::Spectrogram::Output& output() const { return spectrogram->getOutput(); }

    std::shared_ptr<DSP::Spectrogram> spectrogram;
    BlockTestKit kit;
};

// An editor in miniature: the background on the desktop with the context, the display in it, and the
// editor's refresh on a timer.
struct Window : private juce::Timer
{
    std::shared_ptr<GLCalls> calls = std::make_shared<GLCalls>();
    std::unique_ptr<Background> background = std::make_unique<Background>();
    std::unique_ptr<CountedDisplay> display = std::make_unique<CountedDisplay>(calls);
    std::unique_ptr<UI::OpenGLContextHolder> holder;

    Window(const DSP::Spectrogram::Output* dry, const DSP::Spectrogram::Output* wet)
    {
        display->setControlColour(UI::toJuceColour(UI::Colors::blue));
        display->setSpectra(dry, wet);
        display->getModel().setJitterSeed(1);
        background->setBounds(kWindow);
        background->addAndMakeVisible(*display);
        background->addCachedRenderer(display.get());
        display->setBounds(kDisplay);
        background->addToDesktop(0);
        background->setVisible(true);
        holder = std::make_unique<UI::OpenGLContextHolder>(*background);
        background->setOpenGlContextHolder(holder.get());
        startTimer(16);
    }

    ~Window() { tearDown(); }

    // The editor's order: stop refreshing, detach, delete the holder, then the components.
    void tearDown()
    {
        stopTimer();
        if (holder != nullptr)
        {
            holder->getContext().setContinuousRepainting(false);
            if (display != nullptr) display->removeComponentListener(holder.get());
            holder->getContext().detach();
            holder.reset();
        }
        display.reset();
        background.reset();
    }

    void timerCallback() override
    {
        if (display != nullptr && display->isShowing()) display->refresh(0.016);
    }

    bool waitForDraws(int count)
    {
        const int target = calls->drawn.load() + count;
        return runMessageLoopUntil([&] { return calls->drawn.load() >= target; });
    }
};

// The centre of a dot on the screen, before its jitter.
juce::Point<int> dotCentre(int row, int column)
{
    return {kDisplay.getX() + column * 10 + 5, kDisplay.getY() + (15 - row) * 20 + 10};
}

bool near(juce::Colour a, juce::Colour b)
{
    const auto close = [](juce::uint8 x, juce::uint8 y) { return std::abs(int(x) - int(y)) <= 4; };
    return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) &&
           close(a.getBlue(), b.getBlue());
}

// `colour` at `alpha` over the background.
juce::Colour over(juce::Colour colour, float alpha)
{
    return kBackground.interpolatedWith(colour, alpha);
}

struct Probe
{
    juce::Point<int> at;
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
                if (!near(screen.getPixelAt(p.at.x, p.at.y), p.expected))
                    mismatch << p.at.toString() << " is " << screen.getPixelAt(p.at.x, p.at.y).toString()
                             << ", not " << p.expected.toString() << "; ";
            if (mismatch.isEmpty()) return ::testing::AssertionSuccess();
        }
        runMessageLoopFor(100);
    }
    return ::testing::AssertionFailure() << mismatch;
}

class CascadeOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
    }
};
} // namespace

TEST_F(CascadeOnDisplay, SetsUpAndReleasesItsBufferOnTheRenderThreadAsItShowsHidesAndCloses)
{
    Window window(nullptr, nullptr);
    ASSERT_TRUE(window.waitForDraws(3));
    EXPECT_EQ(window.calls->initialised.load(), 1);

    window.display->setVisible(false);
    ASSERT_TRUE(runMessageLoopUntil([&] { return window.calls->released.load() == 1; }));
    window.display->setVisible(true);
    ASSERT_TRUE(window.waitForDraws(3));
    EXPECT_EQ(window.calls->initialised.load(), 2);

    EXPECT_EQ(window.calls->onMessageThread.load(), 0);

    // The detach's closing pass runs on the detaching thread.
    window.tearDown();
    EXPECT_EQ(window.calls->released.load(), 2);
}

TEST_F(CascadeOnDisplay, SilenceShowsEveryDotDimOverWhatLiesBehindTheDisplay)
{
    Analysis silence(std::vector<float>(48000, 0.0f));
    Window window(&silence.output(), &silence.output());
    ASSERT_TRUE(window.waitForDraws(3));

    const juce::Colour dim(0xFF007AA5);
    const auto middle = dotCentre(8, 40);
    EXPECT_TRUE(screenShows({
        {middle, dim},
        {dotCentre(3, 0), dim},
        {dotCentre(12, 79), dim},
        // The top and bottom rows fade, the second ones less.
        {dotCentre(15, 40), over(dim, 0.4f)},
        {dotCentre(14, 40), over(dim, 0.8f)},
        {dotCentre(0, 40), over(dim, 0.4f)},
        // Between two rows, and outside the display: what lies behind.
        {middle.translated(0, 10), kBackground},
        {{kDisplay.getX() - 5, middle.y}, kBackground},
    }));
}

TEST_F(CascadeOnDisplay, AOneKilohertzSineLightsColumn41OfTheTopRow)
{
    Analysis sine(Korvel::Test::sine(1000.0, 48000.0, 48000, 0.5));
    Analysis silence(std::vector<float>(48000, 0.0f));
    Window window(&sine.output(), &silence.output());
    ASSERT_TRUE(window.waitForDraws(3));

    // The dry level is above the wet one: the highlight colour, at the top row's alpha.
    const juce::Colour dim(0xFF007AA5);
    EXPECT_TRUE(screenShows({
        {dotCentre(15, 41), over(UI::toJuceColour(UI::Colors::white), 0.4f)},
        {dotCentre(15, 20), over(dim, 0.4f)},
        {dotCentre(15, 60), over(dim, 0.4f)},
        {dotCentre(8, 41), UI::toJuceColour(UI::Colors::white)},
    }));
}
