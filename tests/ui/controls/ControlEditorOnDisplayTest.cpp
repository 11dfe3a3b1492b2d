#include "EditingTestKit.h"

#include "ui/controls/ControlEditor.h"
#include "ui/controls/ControlEditorListBoxItem.h"
#include "ui/controls/ControlEditorManager.h"
#include "ui/controls/KnobSliderControl.h"
#include "ui/layout/Colors.h"
#include "ui/layout/Container.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <memory>

// Real X input (xdotool) on real windows of a private virtual display (run-on-xvfb.sh; ctest label display).

namespace kit = Korvel::Test;

namespace Korvel::UI::Testing
{
namespace
{
using kit::Gain;
using kit::Mode;

bool xdotool(const juce::StringArray& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command, 0)) return false;
    const bool finished = process.waitForProcessToFinish(20000);
    return finished && process.getExitCode() == 0;
}

bool clickAt(juce::Point<int> screen, int button)
{
    return xdotool(
        {"mousemove", juce::String(screen.x), juce::String(screen.y), "click", juce::String(button)});
}

// An editor in miniature on the desktop: the manager and a knob of Gain (with Mode as its second parameter),
// drawn by the default skin at one unit per pixel.
struct EditorWindow
{
    EditorWindow()
    {
        sizes.setSize(10, 360);
        skin = std::make_unique<DefaultSkin>(sizes);
        manager = std::make_unique<ControlEditorManager>();
        manager->setSkin(skin.get());

        window.setBounds(60, 60, 400, 300);
        window.addAndMakeVisible(*manager);
        window.addAndMakeVisible(knob);
        knob.setBounds(150, 120, 60, 60);
        knob.setSkin(skin.get());
        DSP::ParametersData data;
        data.addGroup({{0ul, fixture.entry(Gain)}, {1ul, fixture.entry(Mode)}});
        Container container;
        container.color = Colors::orange;
        knob.initControl(manager.get(), container, data);

        window.addToDesktop(0);
        window.setVisible(true);
        kit::runMessageLoopUntil([this] { return window.isShowing(); });
        // The keyboard focus makes this the foreground process: a call-out closes at once otherwise.
        window.toFront(true);
        kit::runMessageLoopUntil([] { return juce::Process::isForegroundProcess(); });
        kit::runMessageLoopFor(200);
    }

    ~EditorWindow() { knob.removeMouseListener(manager.get()); }

    juce::Point<int> knobCentre() const { return knob.getScreenBounds().getCentre(); }

    ControlEditorListBoxItem* firstRow() const
    {
        auto* box = manager->getCallOutBox();
        auto* editor = box != nullptr ? dynamic_cast<ControlEditor*>(box->getChildComponent(0)) : nullptr;
        return editor != nullptr
                   ? dynamic_cast<ControlEditorListBoxItem*>(editor->getListBox().getComponentForRowNumber(0))
                   : nullptr;
    }

    ProcessorWithHistory fixture;
    SizeReferenceComponent sizes;
    std::unique_ptr<DefaultSkin> skin;
    std::unique_ptr<ControlEditorManager> manager;
    juce::Component window;
    KnobSliderControl knob;
};

class ControlEditorOnDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kit::hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
    }
};
} // namespace

TEST_F(ControlEditorOnDisplay, ARightClickOpensTheEditorBesideTheControlAndTypingCommits)
{
    EditorWindow editor;

    // A left click never opens it.
    ASSERT_TRUE(clickAt(editor.knobCentre(), 1));
    kit::runMessageLoopFor(300);
    EXPECT_EQ(editor.manager->getCallOutBox(), nullptr);

    ASSERT_TRUE(clickAt(editor.knobCentre(), 3));
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return editor.manager->getCallOutBox() != nullptr; }));
    auto* box = editor.manager->getCallOutBox();
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return box->isShowing(); }));

    // Beside the control, pointing at it: its rows not over it, and close to it.
    const auto control = editor.knob.getScreenBounds();
    const auto callOut = box->getScreenBounds();
    const auto rows = box->getChildComponent(0)->getScreenBounds();
    EXPECT_FALSE(rows.intersects(control)) << rows.toString() << " over " << control.toString();
    EXPECT_TRUE(rows.expanded(30).intersects(control))
        << rows.toString() << " far from " << control.toString();

    // The first row's value is selected and has the keyboard.
    ASSERT_TRUE(kit::runMessageLoopUntil(
        [&]
        {
            auto* row = editor.firstRow();
            return row != nullptr && row->getTextEditor().hasKeyboardFocus(false);
        }));
    auto& text = editor.firstRow()->getTextEditor();
    EXPECT_EQ(text.getText(), editor.fixture.host(Gain).getCurrentValueAsText());
    EXPECT_EQ(text.getHighlightedRegion(), juce::Range<int>(0, text.getTotalNumChars()));

    // Typing replaces it; Return commits and closes.
    ASSERT_TRUE(
        xdotool({"mousemove", juce::String(callOut.getCentreX()), juce::String(callOut.getCentreY())}));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "0.5"}));
    ASSERT_TRUE(kit::runMessageLoopUntil(
        [&]
        { return editor.firstRow() != nullptr && editor.firstRow()->getTextEditor().getText() == "0.5"; }));
    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return editor.manager->getCallOutBox() == nullptr; }));
    EXPECT_FLOAT_EQ(editor.fixture.plain(Gain), 0.5f);
}

TEST_F(ControlEditorOnDisplay, ACallOutLeftOpenDiesQuietlyWithTheManagerAndTheSkin)
{
    auto editor = std::make_unique<EditorWindow>();
    editor->manager->openEditor(editor->knob);
    juce::Component::SafePointer<juce::CallOutBox> box = editor->manager->getCallOutBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return box->isShowing(); }));
    kit::runMessageLoopFor(300);
    ASSERT_TRUE(box != nullptr && box->isShowing()) << "the call-out closed by itself";

    // The host closes the window: the manager first, then the skin and its sizes.
    editor->knob.removeMouseListener(editor->manager.get());
    editor->manager.reset();
    EXPECT_FALSE(box != nullptr && box->isVisible());
    editor->skin.reset();
    editor.reset();

    // Nothing of it paints or reads the skin any more; JUCE deletes it.
    ASSERT_TRUE(kit::runMessageLoopUntil([&] { return box == nullptr; }));
    kit::runMessageLoopFor(200);
}
} // namespace Korvel::UI::Testing
