// The product's whole editor (VeltoProcessor's createEditor) opened and repainted with JUCE's software
// renderer (the processor's OpenGL switched off), at its default size and scale 1, in a host window:
// - Offscreen: the window's peer is our own, painting into a juce::Image the way JUCE's X11 peer paints into
//   its shared image; no X server is asked for anything, so these figures do not depend on one.
// - Window: a real X11 window on the display DISPLAY names, painted through JUCE's own peer (the put of the
//   image to the server is queued, not waited for). Skipped without a display.
// Open: construct the editor, put it on the desktop, its first paint (not laid out yet), the frame laid out
// and the first refresh pass (the display-refresh callback, handed timestamps 0.3 s apart: the 0.2 s the
// editor waits after a resize before laying out is a wait, not work), then the paint that shows it all.
// Counters: `median_ms` of the opens, `first_ms` the process's first (cold) open, and the median of each
// step. Repaint: a full-window paint, `warm` with every cached look kept (as when the window is exposed),
// `after layout` with the caches cleared as a layout clears them (every look drawn again); `median_ms`.
// Targets: an open under 250 ms, a warm full-window repaint under 8 ms. IdleEditorSecond: an idle second's
// message-thread work of the open editor, offscreen and in the window.
//
// Run on a private display (the window cases need one; the offscreen ones run anywhere):
//   tests/ui/support/run-on-xvfb.sh build/bench/velto_bench_producteditor
// or `xvfb-run -a build/bench/velto_bench_producteditor`, or without X for the offscreen cases only.
#include "effect/plugin/VeltoProcessor.h"
#include "effect/ui/VeltoEditor.h"
#include "ui/render/BackgroundComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{
// JUCE's own loop step on Linux (its plug-in wrappers declare it the same way).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The product's processor with its editor drawn by the software renderer: no OpenGL context is attached.
class SoftwareVeltoProcessor : public VeltoProcessor
{
public:
    explicit SoftwareVeltoProcessor(Korvel::DSP::ResourcesManager folders) : VeltoProcessor(std::move(folders)) {}
    bool useOpenGLRendering() override { return false; }
};

// Preset folders of their own, empty, removed at the end: no user's presets are read or written.
class BenchFolders
{
public:
    BenchFolders()
        : root(std::filesystem::temp_directory_path() /
               ("velto-bench-" + std::to_string(juce::Time::currentTimeMillis()) + "-" +
                std::to_string(juce::Random::getSystemRandom().nextInt())))
    {
        std::filesystem::create_directories(root);
    }
    ~BenchFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    Korvel::DSP::ResourcesManager manager() const
    {
        Korvel::DSP::ResourcesManager::Bases bases;
        bases.documents = root / "documents";
        bases.factory = root / "factory";
        bases.userData = root / "userData";
        return Korvel::DSP::ResourcesManager(bases);
    }

private:
    std::filesystem::path root;
};

// A window peer of our own: repaints collect as JUCE's X11 peer collects them, and are painted into an image
// by the look and feel's software context, as that peer paints into its shared image before the put.
class ImagePeer final : public juce::ComponentPeer
{
public:
    ImagePeer(juce::Component& c, int flags) : juce::ComponentPeer(c, flags) {}

    void* getNativeHandle() const override { return nullptr; }
    void setVisible(bool) override {}
    void setTitle(const juce::String&) override {}
    void setBounds(const juce::Rectangle<int>& newBounds, bool) override
    {
        bounds = newBounds;
        handleMovedOrResized();
    }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal(juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal(juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised(bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon(const juce::Image&) override {}
    bool contains(juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains(p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize{juce::BorderSize<int>()}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop(bool) override { return false; }
    void toFront(bool) override {}
    void toBehind(juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}
    void setAlpha(float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {"Software Renderer"}; }

    void repaint(const juce::Rectangle<int>& area) override { pending.add(area); }

    void performAnyPendingRepaintsNow() override
    {
        const auto region = pending;
        pending.clear();
        const auto total = region.getBounds();
        if (total.isEmpty()) return;
        if (image.getWidth() < total.getWidth() || image.getHeight() < total.getHeight())
            image = juce::Image(juce::Image::ARGB, total.getWidth(), total.getHeight(), true);
        auto local = region;
        local.offsetAll(-total.getX(), -total.getY());
        for (const auto& r : local)
            image.clear(r);
        auto context = getComponent().getLookAndFeel().createGraphicsContext(image, -total.getPosition(), local);
        handlePaint(*context);
    }

    juce::Image image;

private:
    juce::Rectangle<int> bounds;
    juce::RectangleList<int> pending;
};

// What a host's window is to the editor: a top-level component holding it. It counts its paints.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow(bool offscreen) : usesImagePeer(offscreen) { setOpaque(true); }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    void paintOverChildren(juce::Graphics&) override { ++paints; }

    juce::ComponentPeer* createNewPeer(int flags, void* native) override
    {
        if (usesImagePeer) return new ImagePeer(*this, flags);
        return juce::Component::createNewPeer(flags, native);
    }

    const bool usesImagePeer;
    int paints = 0;
};

// As JUCE's own handler does for a standalone app: a bare Xvfb has no window manager, and an error of one
// request (a window-type atom) is no reason to end the program.
int ignoreX11Error(Display*, XErrorEvent*)
{
    return 0;
}

bool displayAnswers()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    XSetErrorHandler(ignoreX11Error);
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void runMessageLoopUntil(const std::function<bool()>& done, double limitMs)
{
    const auto start = Clock::now();
    while (!done() && millisecondsSince(start) < limitMs)
        if (!juce::dispatchNextMessageOnSystemQueue(true)) juce::Thread::sleep(1);
}

void runMessageLoopFor(double ms)
{
    const auto start = Clock::now();
    runMessageLoopUntil([&] { return millisecondsSince(start) >= ms; }, ms + 1000.0);
}

// The editor open in a host window, as one open of the benchmark leaves it.
struct OpenEditor
{
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<VeltoEditor> editor;
    double t = 1.0; // the display-refresh timestamps handed to the editor

    ~OpenEditor()
    {
        // The editor leaves the window before either goes.
        if (window != nullptr && editor != nullptr) window->removeChildComponent(editor.get());
        editor.reset();
        window.reset();
    }

    juce::ComponentPeer& peer() const { return *window->getPeer(); }

    // A repaint of the whole window, painted at once; false when the peer held it back (a put still on
    // its way to the X server).
    bool paintNow() const
    {
        const int before = window->paints;
        window->repaint();
        peer().performAnyPendingRepaintsNow();
        return window->paints > before;
    }

    // Paints the whole window, waiting for the peer if it holds the paint back.
    void paintWhenPeerAllows() const
    {
        if (paintNow()) return;
        const int before = window->paints;
        runMessageLoopUntil(
            [&]
            {
                peer().performAnyPendingRepaintsNow();
                return window->paints > before;
            },
            10000.0);
    }
};

struct OpenSteps
{
    double construct = 0.0, firstPaint = 0.0, layOut = 0.0, fullPaint = 0.0;
    double total() const { return construct + firstPaint + layOut + fullPaint; }
};

// Opens the editor into `open`, timing each step.
OpenSteps openEditor(VeltoProcessor& processor, bool offscreen, OpenEditor& open)
{
    OpenSteps steps;
    auto start = Clock::now();
    open.editor.reset(dynamic_cast<VeltoEditor*>(processor.createEditor()));
    // The benchmark hands the display-refresh timestamps.
    open.editor->vBlankAttachment.reset();
    open.window = std::make_unique<HostWindow>(offscreen);
    open.window->setSize(open.editor->getWidth(), open.editor->getHeight());
    open.window->addAndMakeVisible(*open.editor);
    open.window->setTopLeftPosition(0, 0);
    open.window->addToDesktop(0);
    open.window->setVisible(true);
    steps.construct = millisecondsSince(start);

    start = Clock::now();
    open.peer().performAnyPendingRepaintsNow();
    steps.firstPaint = millisecondsSince(start);

    start = Clock::now();
    open.editor->onDisplayRefresh(open.t); // notes the resize
    open.t += 0.3;
    open.editor->onDisplayRefresh(open.t); // lays the frame out, the first refresh pass
    steps.layOut = millisecondsSince(start);

    start = Clock::now();
    open.paintWhenPeerAllows();
    steps.fullPaint = millisecondsSince(start);
    return steps;
}

// Something was drawn: a blank or single-coloured image means the benchmark measured nothing.
bool looksDrawn(const juce::Image& image)
{
    if (!image.isValid()) return false;
    const auto first = image.getPixelAt(0, 0);
    int differing = 0;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            if (image.getPixelAt(x, y) != first) ++differing;
    return differing > 100;
}

bool skipWithoutDisplay(benchmark::State& state, bool offscreen)
{
    if (offscreen || displayAnswers()) return false;
    state.SkipWithError("no X display: run under tests/ui/support/run-on-xvfb.sh or xvfb-run");
    return true;
}

void OpenProductEditor(benchmark::State& state)
{
    const bool offscreen = state.range(0) == 0;
    state.SetLabel(offscreen ? "offscreen" : "window");
    if (skipWithoutDisplay(state, offscreen)) return;
    BenchFolders folders;
    SoftwareVeltoProcessor processor(folders.manager());
    processor.prepareToPlay(48000.0, 512);

    std::vector<OpenSteps> opens;
    float scale = 0.0f;
    bool drawn = true;
    for (auto _ : state)
    {
        auto open = std::make_unique<OpenEditor>();
        const auto steps = openEditor(processor, offscreen, *open);
        state.SetIterationTime(steps.total() / 1000.0);
        opens.push_back(steps);

        state.PauseTiming();
        scale = open->editor->background->getPhysicalScale();
        if (offscreen) drawn = drawn && looksDrawn(static_cast<ImagePeer&>(open->peer()).image);
        open.reset();
        // Whatever the window's teardown left for the message thread.
        if (!offscreen) runMessageLoopFor(20.0);
        state.ResumeTiming();
    }
    if (!drawn) state.SkipWithError("the editor drew nothing");

    auto stepMedian = [&](double OpenSteps::*step)
    {
        std::vector<double> values;
        for (const auto& o : opens)
            values.push_back(o.*step);
        return median(values);
    };
    std::vector<double> totals;
    for (const auto& o : opens)
        totals.push_back(o.total());
    state.counters["median_ms"] = median(totals);
    state.counters["first_ms"] = opens.empty() ? 0.0 : opens.front().total();
    state.counters["construct_ms"] = stepMedian(&OpenSteps::construct);
    state.counters["first_paint_ms"] = stepMedian(&OpenSteps::firstPaint);
    state.counters["lay_out_ms"] = stepMedian(&OpenSteps::layOut);
    state.counters["full_paint_ms"] = stepMedian(&OpenSteps::fullPaint);
    state.counters["scale"] = scale;
}
BENCHMARK(OpenProductEditor)->Arg(0)->Arg(1)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

void RepaintProductEditor(benchmark::State& state)
{
    const bool offscreen = state.range(0) == 0;
    const bool afterLayout = state.range(1) == 1;
    state.SetLabel(std::string(offscreen ? "offscreen" : "window") + (afterLayout ? ", after layout" : ", warm"));
    if (skipWithoutDisplay(state, offscreen)) return;
    BenchFolders folders;
    SoftwareVeltoProcessor processor(folders.manager());
    processor.prepareToPlay(48000.0, 512);
    OpenEditor open;
    openEditor(processor, offscreen, open);
    if (!offscreen) runMessageLoopFor(50.0);

    std::vector<double> times;
    int heldBack = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (afterLayout) open.editor->background->clearCache(false);
        // The previous put reaches the server and the editor's timers run, between frames as in a window.
        if (!offscreen) runMessageLoopFor(10.0);
        state.ResumeTiming();

        const auto start = Clock::now();
        const bool painted = open.paintNow();
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000.0);
        if (painted)
            times.push_back(ms);
        else
            ++heldBack;
    }
    if (offscreen && !looksDrawn(static_cast<ImagePeer&>(open.peer()).image)) state.SkipWithError("the editor drew nothing");
    state.counters["median_ms"] = median(times);
    state.counters["held_back"] = heldBack;
    state.counters["scale"] = open.editor->background->getPhysicalScale();
}
BENCHMARK(RepaintProductEditor)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One second of an idle open editor's message-thread work: 95 refresh passes (every showing control
// refreshed) and 63 timer ticks with nothing queued; `core_percent` is that second's share of one core. Its
// paints are not in it (the repaint cases time those).
void IdleEditorSecond(benchmark::State& state)
{
    const bool offscreen = state.range(0) == 0;
    state.SetLabel(offscreen ? "offscreen" : "window");
    if (skipWithoutDisplay(state, offscreen)) return;
    BenchFolders folders;
    SoftwareVeltoProcessor processor(folders.manager());
    processor.prepareToPlay(48000.0, 512);
    OpenEditor open;
    openEditor(processor, offscreen, open);

    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        for (int i = 0; i < 95; ++i)
        {
            open.t += 1.0 / 95.0;
            open.editor->onDisplayRefresh(open.t);
        }
        for (int i = 0; i < 63; ++i)
            open.editor->timerCallback();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(IdleEditorSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
