#include "effect/engine/VeltoParamEnum.h"
#include "effect/plugin/VeltoProcessor.h"
#include "effect/ui/CascadeVisualizerControl.h"
#include "effect/ui/VeltoEditor.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "support/Signals.h"
#include "ui/controls/OnOffButtonControl.h"
#include "ui/editor/UIContainer.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// End to end on a private virtual display (ctest EditorEndToEnd.*, each on its own Xvfb, one at a time):
// the Standalone as a user starts it, judged by what the screen shows (structure, never a stored image);
// and the product's editor in a window of this process over a processor fed a steady signal, driven by
// real X input (xdotool), with what the host hears of the parameters logged.

namespace
{
using namespace Korvel;

// A word that tesseract read, in screen pixels.
struct Word
{
    juce::String text;
    juce::Rectangle<int> box;
};

// Runs a program to its end (a hang check of 60 s); its standard output.
juce::String run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut)) return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    return output;
}

// The words in `area` of the screen, read in grey at twice the size (the editor's smallest labels are 10 px
// high), after `adjust` (ImageMagick options, such as a contrast stretch for grey text on dark grey).
std::vector<Word> readWords(const juce::Image& screen, juce::Rectangle<int> area,
                            juce::StringArray adjust = {})
{
    constexpr int scale = 2;
    const auto file = juce::File::createTempFile(".png");
    const auto prepared = juce::File::createTempFile(".png");
    {
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(screen.getClippedImage(area), out);
    }
    juce::StringArray convert{"convert", file.getFullPathName(), "-colorspace", "Gray"};
    convert.addArray(adjust);
    convert.addArray(
        juce::StringArray{"-resize", juce::String(scale * 100) + "%", prepared.getFullPathName()});
    run(convert);
    // Sparse text: a user interface, not a page. On one thread: tesseract's OpenMP workers spin while
    // they wait, and on a loaded machine one screenshot then took minutes instead of seconds.
    const auto tsv = run({"env", "OMP_THREAD_LIMIT=1", "tesseract", prepared.getFullPathName(), "stdout", "--psm",
                          "11", "tsv"});
    file.deleteFile();
    prepared.deleteFile();

    std::vector<Word> words;
    juce::StringArray lines;
    lines.addLines(tsv);
    for (const auto& line : lines)
    {
        juce::StringArray fields;
        fields.addTokens(line, "\t", "");
        if (fields.size() < 12 || fields[0] != "5" || fields[11].trim().isEmpty()) continue;
        const juce::Rectangle<int> box(fields[6].getIntValue() / scale, fields[7].getIntValue() / scale,
                                       fields[8].getIntValue() / scale, fields[9].getIntValue() / scale);
        words.push_back({fields[11].trim(), box + area.getPosition()});
    }
    return words;
}

std::vector<Word> wordsNamed(const std::vector<Word>& words, const juce::String& text)
{
    std::vector<Word> found;
    for (const auto& w : words)
        if (w.text.contains(text)) found.push_back(w);
    return found;
}

juce::String allText(const std::vector<Word>& words)
{
    juce::String text;
    for (const auto& w : words)
        text << w.text << " ";
    return text;
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    const auto close = [tolerance](juce::uint8 x, juce::uint8 y)
    { return std::abs(int(x) - int(y)) <= tolerance; };
    return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) &&
           close(a.getBlue(), b.getBlue());
}

int countColour(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    area = area.getIntersection(image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near(image.getPixelAt(x, y), colour, tolerance)) ++count;
    return count;
}

// The bounding box of every pixel of this colour.
juce::Rectangle<int> extentOf(const juce::Image& image, juce::Colour colour, int tolerance = 3)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (near(image.getPixelAt(x, y), colour, tolerance))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>()
                     : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
}

// The mean colour of an area.
juce::Colour meanColour(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    double r = 0, g = 0, b = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }
    const double n = std::max(1, area.getWidth() * area.getHeight());
    return juce::Colour(static_cast<juce::uint8>(r / n), static_cast<juce::uint8>(g / n),
                        static_cast<juce::uint8>(b / n));
}

// Whether two hues (0 to 1) lie within `degrees` of each other.
bool hueNear(float a, float b, float degrees)
{
    const float d = std::abs(a - b) * 360.0f;
    return std::min(d, 360.0f - d) <= degrees;
}

// The first word `second` that follows a word `first` on its line.
std::optional<Word> phrase(const std::vector<Word>& words, const juce::String& first,
                           const juce::String& second)
{
    for (const auto& a : wordsNamed(words, first))
        for (const auto& b : wordsNamed(words, second))
            if (b.box.getX() > a.box.getX() && b.box.getX() - a.box.getRight() < 20 &&
                std::abs(b.box.getCentreY() - a.box.getCentreY()) < 6)
                return b;
    return std::nullopt;
}

bool overlapVertically(juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.getY() < b.getBottom() && b.getY() < a.getBottom();
}

// Runs of bright pixels along one row between two columns.
int brightRuns(const juce::Image& image, int y, int from, int to)
{
    int runs = 0;
    bool inside = false;
    for (int x = from; x < to; ++x)
    {
        const auto c = image.getPixelAt(x, y);
        const bool bright = c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
        if (bright && !inside) ++runs;
        inside = bright;
    }
    return runs;
}

const juce::Colour kDimDots(0xFF007AA5);
const juce::Colour kGrip(0xFF5C5C5C);

void xdotool(const juce::StringArray& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addArray(arguments);
    run(command);
}

class EditorEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Korvel::Test::hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
    }
};
} // namespace

TEST_F(EditorEndToEnd, TheStandaloneShowsTheProductEditor)
{
    Korvel::Test::TemporaryFolder home;
    juce::ChildProcess app;
    ASSERT_TRUE(app.start(juce::StringArray{"env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME",
                                            "HOME=" + juce::String(home.path().string()),
                                            "VELTO_UPDATE_ENDPOINT=", VELTO_STANDALONE_PATH},
                          0));

    // Up once the cascade's dots are drawn: its silence shows them all dim.
    juce::Image screen;
    ASSERT_TRUE(Korvel::Test::runMessageLoopUntil(
        [&]
        {
            screen = Korvel::Test::takeScreenshot();
            return screen.isValid() && countColour(screen, screen.getBounds(), kDimDots) > 2000;
        },
        60000))
        << "no cascade on the screen";
    // One more frame for the rest to settle.
    Korvel::Test::runMessageLoopFor(1000);
    screen = Korvel::Test::takeScreenshot();

    const auto words = readWords(screen, screen.getBounds());
    SCOPED_TRACE("read: " + allText(words).toStdString());

    // The header: the product's name beside the preset's (the window's own title bar has the name alone).
    bool header = false;
    for (const auto& name : wordsNamed(words, "Velto"))
        for (const auto& preset : wordsNamed(words, "Default"))
            header = header ||
                     (overlapVertically(name.box, preset.box) && preset.box.getX() > name.box.getRight());
    EXPECT_TRUE(header);

    // The four sections of the main page in their colours: the input gain and the input filter green, the
    // delay (its page tab, the cascade under it) blue, the mix a white wash.
    const auto green = Korvel::UI::toJuceColour(Korvel::UI::Colors::green);
    const auto blue = Korvel::UI::toJuceColour(Korvel::UI::Colors::blue);
    const auto gain = phrase(words, "Input", "Gain");
    const auto filter = phrase(words, "Input", "Filter");
    const auto delay = wordsNamed(words, "Delay");
    const auto dryWet = wordsNamed(words, "Dry/Wet");
    ASSERT_TRUE(gain && filter && !delay.empty() && !dryWet.empty());
    for (const auto& [name, below] :
         {std::pair{"input gain", gain->box}, std::pair{"input filter", filter->box}})
    {
        const auto c = meanColour(screen, {below.getX(), below.getBottom() + 20, 40, 60});
        EXPECT_TRUE(hueNear(c.getHue(), green.getHue(), 25.0f) && c.getSaturation() > 0.2f)
            << name << ": " << c.toDisplayString(false);
    }
    // The delay section's display: where the dim dots are.
    const auto cascadeArea = extentOf(screen, kDimDots).reduced(10);
    const auto delayColour = meanColour(screen, cascadeArea);
    EXPECT_TRUE(hueNear(delayColour.getHue(), blue.getHue(), 25.0f) && delayColour.getSaturation() > 0.3f)
        << delayColour.toDisplayString(false);
    const auto mixColour = meanColour(screen, dryWet[0].box.translated(0, -dryWet[0].box.getHeight() - 6));
    EXPECT_LT(mixColour.getSaturation(), 0.25f) << mixColour.toDisplayString(false);
    EXPECT_GT(mixColour.getBrightness(), 0.2f) << mixColour.toDisplayString(false);

    // The cascade's dim dots fill the delay section's display.
    const auto dots = extentOf(screen, kDimDots);
    EXPECT_GT(dots.getY(), delay[0].box.getBottom());
    EXPECT_GT(dots.getX(), filter->box.getRight());
    EXPECT_LT(dots.getRight(), dryWet[0].box.getX());
    EXPECT_GT(dots.getWidth(), 300);

    // The footer's grip: three strokes in the editor's bottom-right corner, the lowest, rightmost grey.
    const auto grey = extentOf(screen, kGrip, 2);
    const auto corner = juce::Rectangle<int>(grey.getRight() - 12, grey.getBottom() - 12, 12, 12);
    int inCorner = 0, belowDiagonal = 0;
    for (int y = corner.getY(); y < corner.getBottom(); ++y)
        for (int x = corner.getX(); x < corner.getRight(); ++x)
            if (near(screen.getPixelAt(x, y), kGrip, 2))
            {
                ++inCorner;
                belowDiagonal += (x - corner.getX()) + (y - corner.getY()) >= 10 ? 1 : 0;
            }
    EXPECT_GE(inCorner, 8);
    EXPECT_GE(belowDiagonal * 10, inCorner * 9) << inCorner << " grey pixels in the corner";

    // The "Feedback FXs" tab shows the chain's five slots, each with its plus.
    // The inactive tab's grey text needs a contrast stretch to be read.
    const auto tabs =
        readWords(screen, {0, delay[0].box.getY() - 12, screen.getWidth(), delay[0].box.getHeight() + 24},
                  {"-level", "10%,50%"});
    SCOPED_TRACE("tabs: " + allText(tabs).toStdString());
    const auto fxs = wordsNamed(tabs, "FXs");
    const auto lfo = wordsNamed(words, "Lfo");
    ASSERT_FALSE(fxs.empty());
    ASSERT_FALSE(lfo.empty());
    xdotool({"mousemove", juce::String(fxs[0].box.getCentreX()), juce::String(fxs[0].box.getCentreY()),
             "click", "1"});
    Korvel::Test::runMessageLoopFor(2000);
    screen = Korvel::Test::takeScreenshot();
    const int middle = (fxs[0].box.getBottom() + lfo[0].box.getY()) / 2;
    int mostRuns = 0, rowsWithFive = 0;
    for (int y = middle - 20; y <= middle + 20; ++y)
    {
        const int runs = brightRuns(screen, y, 0, dryWet[0].box.getX() - 60);
        mostRuns = std::max(mostRuns, runs);
        rowsWithFive += runs == 5 ? 1 : 0;
    }
    EXPECT_EQ(mostRuns, 5);
    EXPECT_GT(rowsWithFive, 3);

    app.kill();
}

namespace
{
// What the host hears: every value of the watched parameters, in order, from any thread.
struct HostLog : juce::AudioProcessorParameter::Listener
{
    struct Entry
    {
        juce::String id;
        float value;
    };

    explicit HostLog(std::vector<juce::RangedAudioParameter*> watched) : parameters(std::move(watched))
    {
        for (auto* p : parameters)
            p->addListener(this);
    }
    ~HostLog() override
    {
        for (auto* p : parameters)
            p->removeListener(this);
    }

    void parameterValueChanged(int index, float value) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (auto* p : parameters)
            if (p->getParameterIndex() == index) entries.push_back({p->paramID, p->convertFrom0to1(value)});
    }
    void parameterGestureChanged(int, bool) override {}

    // The last plain value of a parameter, if it changed.
    std::optional<float> last(const juce::String& id)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (auto e = entries.rbegin(); e != entries.rend(); ++e)
            if (e->id == id) return e->value;
        return std::nullopt;
    }

    std::vector<juce::RangedAudioParameter*> parameters;
    std::mutex mutex;
    std::vector<Entry> entries;
};

// The product's processor and its editor in a window at the screen's top-left corner, with an audio thread
// that plays a steady 1 kHz sine through it in real time, block by block.
struct EditorWindow
{
    EditorWindow()
        : processor(std::make_unique<VeltoProcessor>(Korvel::Test::foldersBelow(folder.path().string())))
    {
        processor->prepareToPlay(kRate, kBlock);
        editor.reset(dynamic_cast<VeltoEditor*>(processor->createEditor()));
        if (editor == nullptr) return;
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        audio = std::thread([this] { play(); });
    }

    ~EditorWindow()
    {
        playing = false;
        if (audio.joinable()) audio.join();
        editor.reset();
        processor.reset();
    }

    void play()
    {
        // audio
        const auto tone = Korvel::Test::sine(1000.0, kRate, 48000, 0.5);
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        std::size_t position = 0;
        auto next = std::chrono::steady_clock::now();
        while (playing.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample(c, i, tone[(position + static_cast<std::size_t>(i)) % tone.size()]);
            position = (position + kBlock) % tone.size();
            {
                const juce::ScopedLock lock(processor->getCallbackLock());
                processor->processBlock(buffer, midi);
            }
            next += std::chrono::microseconds(kBlock * 1000000 / static_cast<int>(kRate));
            std::this_thread::sleep_until(next);
        }
    }

    template <typename T> T* first(unsigned long index)
    {
        const auto found = editor->controlFactory->getControlsForParameter<T>(index);
        return found.empty() ? nullptr : found.front();
    }

    juce::RangedAudioParameter& host(unsigned long index)
    {
        return *processor->getParameterTrees().audioParameters.at(index).audioParameter;
    }

    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 512;

    Korvel::Test::TemporaryFolder folder;
    std::unique_ptr<VeltoProcessor> processor;
    std::unique_ptr<VeltoEditor> editor;
    std::atomic<bool> playing{true};
    std::thread audio;
};

juce::String text(int value)
{
    return juce::String(value);
}
} // namespace

TEST_F(EditorEndToEnd, AClickSwitchesTheInputFilterAndADragOnTheCascadePlaysTheShifter)
{
    EditorWindow window;
    ASSERT_NE(window.editor, nullptr);
    auto& filterState = window.host(InputFilterState);
    auto& shift = window.host(CascadeShifter);
    auto& onOff = window.host(CascadeShifterOnOff);
    HostLog log({&filterState, &shift, &onOff});

    // Shown and drawn: the cascade's dots are on the screen.
    ASSERT_TRUE(Korvel::Test::runMessageLoopUntil(
        []
        {
            const auto screen = Korvel::Test::takeScreenshot();
            return screen.isValid() && countColour(screen, screen.getBounds(), kDimDots) > 500;
        },
        60000));

    // A click on the input filter's switch flips it; its section fades.
    const auto& sections = window.editor->controlFactory->dependentContainers.at(InputFilterState);
    ASSERT_FALSE(sections.empty());
    auto* button = sections.front()->activationButton.get();
    ASSERT_NE(button, nullptr);
    const auto sectionArea = sections.front()->getScreenBounds();
    const bool wasOn = filterState.getValue() >= 0.5f;
    const auto before = Korvel::Test::takeScreenshot();
    const auto centre = button->getScreenBounds().getCentre();
    xdotool({"mousemove", text(centre.x), text(centre.y), "click", "1"});
    ASSERT_TRUE(Korvel::Test::runMessageLoopUntil([&] { return log.last("InputFilterState").has_value(); }));
    EXPECT_EQ(*log.last("InputFilterState"), wasOn ? 0.0f : 1.0f);
    // The fade takes a moment; the pointer leaves first so that it lights nothing.
    xdotool({"mousemove", "1270", "790"});
    Korvel::Test::runMessageLoopFor(1500);
    const auto after = Korvel::Test::takeScreenshot();
    ASSERT_TRUE(before.isValid() && after.isValid());
    int changed = 0;
    for (int y = sectionArea.getY(); y < sectionArea.getBottom(); ++y)
        for (int x = sectionArea.getX(); x < sectionArea.getRight(); ++x)
            changed += near(before.getPixelAt(x, y), after.getPixelAt(x, y), 24) ? 0 : 1;
    EXPECT_GT(changed, sectionArea.getWidth() * sectionArea.getHeight() / 50)
        << changed << " of " << sectionArea.getWidth() * sectionArea.getHeight() << " pixels changed";

    // A drag on the cascade: the shift follows the pointer across with the shifter on; the release ends it.
    auto* cascade = window.first<CascadeVisualizerControl>(CascadeShifter);
    ASSERT_NE(cascade, nullptr);
    const auto area = cascade->getScreenBounds();
    const float end = window.processor->getParameterTrees()
                          .audioParameters.at(CascadeShifter)
                          .audioParameter->getNormalisableRange()
                          .end;
    const auto expectedShift = [&](int screenX)
    {
        const float w = static_cast<float>(area.getWidth());
        const float x = static_cast<float>(screenX - area.getX());
        return std::clamp((x - w / 2.0f) * 2.0f / w, -1.0f, 1.0f) * end;
    };
    const int y = area.getCentreY();
    const int from = area.getX() + area.getWidth() / 4;
    const int to = area.getX() + area.getWidth() * 7 / 8;
    const float tolerance = 2.0f * end * 2.0f / static_cast<float>(area.getWidth()); // two pixels' worth

    xdotool({"mousemove", text(from), text(y), "mousedown", "1"});
    ASSERT_TRUE(Korvel::Test::runMessageLoopUntil([&] { return log.last("CascadeShifterOnOff") == 1.0f; }));
    ASSERT_TRUE(Korvel::Test::runMessageLoopUntil(
        [&]
        {
            return log.last("CascadeShifter").has_value() &&
                   std::abs(*log.last("CascadeShifter") - expectedShift(from)) <= tolerance;
        }))
        << "shift " << log.last("CascadeShifter").value_or(12345.0f) << ", expected " << expectedShift(from);

    xdotool({"mousemove", text(to), text(y)});
    EXPECT_TRUE(Korvel::Test::runMessageLoopUntil(
        [&] { return std::abs(log.last("CascadeShifter").value_or(0.0f) - expectedShift(to)) <= tolerance; }))
        << "shift " << log.last("CascadeShifter").value_or(12345.0f) << ", expected " << expectedShift(to);
    EXPECT_EQ(log.last("CascadeShifterOnOff"), 1.0f);

    xdotool({"mouseup", "1"});
    EXPECT_TRUE(Korvel::Test::runMessageLoopUntil(
        [&] { return log.last("CascadeShifterOnOff") == 0.0f && log.last("CascadeShifter") == 0.0f; }));
    EXPECT_EQ(onOff.getValue(), 0.0f);
    EXPECT_EQ(shift.convertFrom0to1(shift.getValue()), 0.0f);
}
