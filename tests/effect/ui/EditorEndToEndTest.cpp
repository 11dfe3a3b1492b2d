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

// End to end on a private virtual display (ctest EditorEndToEnd.*, each on its own Xvfb, one at a time): the
// product's editor in a window of this process over a processor fed a steady signal, driven by real X input
// (xdotool), with what the host hears of the parameters logged.

namespace
{
using namespace Korvel;

// Runs a program to its end (a hang check of 60 s); its standard output.
juce::String run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut)) return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    return output;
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

const juce::Colour kDimDots(0xFF007AA5);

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

    // A click on the input filter's switch flips it.
    const auto& sections = window.editor->controlFactory->dependentContainers.at(InputFilterState);
    ASSERT_FALSE(sections.empty());
    auto* button = sections.front()->activationButton.get();
    ASSERT_NE(button, nullptr);
    const bool wasOn = filterState.getValue() >= 0.5f;
    const auto centre = button->getScreenBounds().getCentre();
    xdotool({"mousemove", text(centre.x), text(centre.y), "click", "1"});
    ASSERT_TRUE(Korvel::Test::runMessageLoopUntil([&] { return log.last("InputFilterState").has_value(); }));
    EXPECT_EQ(*log.last("InputFilterState"), wasOn ? 0.0f : 1.0f);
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
