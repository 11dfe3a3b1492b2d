/*
 * Checks the right-click value editor in three stages without opening a window: which control a
 * press selects, how the editor lays out and fills its rows, and what typed text does to a
 * parameter. Presses are synthetic events passed straight to the lookup, and text is set on a
 * row's text editor before the row commits it. The commit tests then compare the parameter's plain
 * value with what the host's listener and the undo history noticed, so each fixture has to outlive
 * the rows built on its parameters.
 */
#include "EditingTestKit.h"

#include "ui/controls/ControlEditor.h"
#include "ui/controls/ControlEditorListBoxItem.h"
#include "ui/controls/ControlEditorListBoxModel.h"
#include "ui/controls/ControlEditorManager.h"
#include "ui/controls/DropdownListControl.h"
#include "ui/controls/HorizontalRadioButtonControl.h"
#include "ui/controls/KnobSliderControl.h"
#include "ui/controls/ToggleButtonControl.h"
#include "ui/controls/UIControl.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/support/MouseEvents.h"

#include <gtest/gtest.h>

#include <memory>

namespace kit = Korvel::Test;

namespace Korvel::UI::Testing
{
namespace
{
using kit::Enabled;
using kit::Gain;
using kit::Mode;

// A control that decides (or passes on) the control editor as a real one of that kind would.
class ModeControl : public UIControl
{
public:
    explicit ModeControl(int mode)
    {
        // The mode is the one thing that differs between the instances, so the lookup's answer
        // depends on it and on the nesting.
        editorMode = mode;
        addAndMakeVisible(inner);
    }
    // A bare component, not a UIControl, so a press on it has to be resolved by walking up to the
    // control around it.
    juce::Component inner;
};

// Keys count up from 0 in the order given, which becomes the row order. An entry listed twice gets
// two keys and so two rows, which lets three parameters fill a five-row editor.
DSP::ParametersData recordOf(std::initializer_list<DSP::AudioParameterData> entries)
{
    DSP::ParametersData data;
    DSP::ParametersData::ParameterMap group;
    unsigned long key = 0;
    for (const auto& entry : entries)
        group[key++] = entry;
    data.addGroup(group);
    return data;
}

// Null when the list box has no component for the row or it is of another type. A list box makes
// components for rows in view, so the editor needs its size before this is called.
ControlEditorListBoxItem* rowItem(ControlEditor& editor, int row)
{
    return dynamic_cast<ControlEditorListBoxItem*>(editor.getListBox().getComponentForRowNumber(row));
}
} // namespace

TEST(ControlEditorManager, ARightPressEditsTheNearestControlThatDecides)
{
    ModeControl allowed(UIControl::editorAllowed);
    ModeControl never(UIControl::editorNever);
    auto passingOnInAllowed = std::make_unique<ModeControl>(UIControl::editorFromEnclosingControl);
    auto passingOnInNever = std::make_unique<ModeControl>(UIControl::editorFromEnclosingControl);
    // Nesting gives the two pass-on controls opposite answers: the same mode resolves to the outer
    // control in one and to no editor in the other.
    allowed.addAndMakeVisible(*passingOnInAllowed);
    never.addAndMakeVisible(*passingOnInNever);
    KnobSliderControl knob;
    HorizontalRadioButtonControl radio;
    ToggleButtonControl button;
    DropdownListControl dropdown(false, false);
    juce::Component plain;
    juce::Component plainChild;
    plain.addAndMakeVisible(plainChild);

    // The component under the mouse and the control expected to be edited are separate, since the
    // press usually lands on an inner part. A null expectation means that no editor may open.
    struct Case
    {
        const char* name;
        juce::Component& pressed;
        juce::ModifierKeys buttons;
        UIControl* expected;
    };
    const Case cases[] = {
        {"right on a knob's inner slider", knob.getSlider(), kit::rightButton, &knob},
        {"right on an inner part", allowed.inner, kit::rightButton, &allowed},
        {"right on the control", allowed, kit::rightButton, &allowed},
        {"right on a control that never edits", never.inner, kit::rightButton, nullptr},
        {"right on a radio", radio, kit::rightButton, nullptr},
        {"right on a button", button.getButton(), kit::rightButton, nullptr},
        {"right on a dropdown", dropdown.getComboBox(), kit::rightButton, nullptr},
        {"right on a pass-on control", passingOnInAllowed->inner, kit::rightButton, &allowed},
        {"right on a pass-on control in one that never edits", passingOnInNever->inner, kit::rightButton,
         nullptr},
        {"left", knob.getSlider(), kit::leftButton, nullptr},
        {"middle", knob.getSlider(), kit::middleButton, nullptr},
        {"no control up the parents", plainChild, kit::rightButton, nullptr},
    };
    // The left and middle cases press the same slider as the first case, so the button alone turns
    // the answer from the knob to null.
    for (const auto& c : cases)
        EXPECT_EQ(ControlEditorManager::findEditedControl(kit::mouseEvent(c.pressed, c.buttons)), c.expected)
            << c.name;
}

TEST(ControlEditor, SizedByTheFontRowsAndMarginAndScrollsBeyondThreeAndAHalfRows)
{
    RecordingSkinAtUnit at(1.0f); // font size 12, margin 2
    ProcessorWithHistory fixture;
    const auto colour = toJuceColour(Colors::orange);

    // One row is 36 high, three times the font size, and the margin of 2 above and below makes 40.
    // Five rows would need 180, but the height stops at three and a half rows: 126 + 4 = 130.
    EXPECT_EQ(ControlEditor::getPreferredSize(at.sizes, 1), juce::Point<int>(96, 40));
    EXPECT_EQ(ControlEditor::getPreferredSize(at.sizes, 5), juce::Point<int>(96, 130));

    const auto one = recordOf({fixture.entry(Gain)});
    ControlEditor single(one, colour, &at.skin);
    single.setSize(96, 40);
    // The margin comes off every side: 96 - 4 = 92 and 40 - 4 = 36. That is exactly one row, so no
    // scroll bar is needed.
    EXPECT_EQ(single.getListBox().getBounds(), juce::Rectangle<int>(2, 2, 92, 36));
    EXPECT_EQ(single.getListBox().getRowHeight(), 36);
    EXPECT_FALSE(single.getListBox().getVerticalScrollBar().isVisible());

    // Parameters repeat because the row count is what matters: five rows of 36 do not fit into the
    // 126 pixels left inside the margins.
    const auto five = recordOf({fixture.entry(Gain), fixture.entry(Mode), fixture.entry(Enabled),
                                fixture.entry(Gain), fixture.entry(Mode)});
    ControlEditor scrolling(five, colour, &at.skin);
    scrolling.setSize(96, 130);
    EXPECT_TRUE(scrolling.getListBox().getVerticalScrollBar().isVisible());
    // The thumb in the control's colour at two thirds.
    EXPECT_EQ(scrolling.getListBox().getVerticalScrollBar().findColour(juce::ScrollBar::thumbColourId),
              juce::Colour(170, 110, 0));
    // A default colour is fully transparent, so whatever lies behind the list shows through.
    EXPECT_EQ(scrolling.getListBox().findColour(juce::ListBox::backgroundColourId), juce::Colour());
}

TEST(ControlEditor, RowsShowTheParameterNamesAndValueTexts)
{
    RecordingSkinAtUnit at(1.0f);
    ProcessorWithHistory fixture;
    // Moves Mode off its first choice, so the row has to show the current value's text, "B", and
    // not a default.
    fixture.setPlain(Mode, 1.0f);
    const auto data = recordOf({fixture.entry(Gain), fixture.entry(Mode)});
    ControlEditor editor(data, toJuceColour(Colors::green), &at.skin);
    editor.setSize(96, 130);

    for (const auto index : {Gain, Mode})
    {
        auto* item = rowItem(editor, static_cast<int>(index == Gain ? 0 : 1));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getNameLabel().getText(), fixture.host(index).getName(50));
        EXPECT_EQ(item->getTextEditor().getText(), fixture.host(index).getCurrentValueAsText());
    }
    EXPECT_EQ(rowItem(editor, 1)->getTextEditor().getText(), "B");

    // The list box refreshes its rows on scrolls and selections: what is being typed stays.
    rowItem(editor, 1)->getTextEditor().setText("C");
    // Nothing was committed, so the parameter still reads "B". A refresh that copied the
    // parameter's text into the row again would wipe out the "C".
    editor.getListBox().updateContent();
    EXPECT_EQ(rowItem(editor, 1)->getTextEditor().getText(), "C");

    // The model is called directly, with no list box to own the components it returns, so the test
    // has to delete the row itself.
    ControlEditorListBoxModel model(data, juce::Colour());
    // A row component handed over for another row shows that row's parameter.
    auto* reused = model.refreshComponentForRow(1, false, nullptr);
    // Getting the same pointer back shows that the row was refilled and not replaced. With a
    // replacement, the delete below would act on a component the model had already given up.
    EXPECT_EQ(model.refreshComponentForRow(0, false, reused), reused);
    EXPECT_EQ(dynamic_cast<ControlEditorListBoxItem*>(reused)->getNameLabel().getText(), "Gain");
    delete reused;
    EXPECT_EQ(model.getNumRows(), 2);
    EXPECT_EQ(model.getNameForRow(1), "Mode");
    EXPECT_EQ(model.getNameForRow(2), "");
    // Beyond the rows: nothing, and what the list box handed over is not kept.
    EXPECT_EQ(model.refreshComponentForRow(2, false, new juce::Component()), nullptr);
}

class ControlEditorCommitTest : public ::testing::Test
{
protected:
    // Builds a selected row for the parameter. Each call destroys the previous row, so a reference
    // from an earlier call must not be used afterwards.
    ControlEditorListBoxItem& rowFor(kit::FixtureParameter index)
    {
        item = std::make_unique<ControlEditorListBoxItem>(toJuceColour(Colors::blue), &at.skin);
        item->setParameterEntry(0, fixture.entry(index), true);
        item->setSize(92, 36);
        return *item;
    }

    RecordingSkinAtUnit at{1.0f};
    ProcessorWithHistory fixture;
    // Declared last so that it is destroyed first, while the skin and the parameters it refers to
    // still exist.
    std::unique_ptr<ControlEditorListBoxItem> item;
};

TEST_F(ControlEditorCommitTest, ATypedValueJoinsTheOpenStepWithoutAGesture)
{
    // The step that is open: a drag moved Gain.
    fixture.history().beginNewStep();
    fixture.setPlain(Gain, 0.5f);
    ASSERT_EQ(fixture.history().getStepCount(), 1);

    // Attached after the drag, so its counts cover the commit alone.
    HostEar ear(fixture.host(Gain));
    auto& row = rowFor(Gain);
    row.getTextEditor().setText("1 .5");
    EXPECT_TRUE(row.commit());
    EXPECT_FLOAT_EQ(fixture.plain(Gain), 1.5f); // read as 1.5, not as 1
    EXPECT_EQ(ear.begins + ear.ends, 0);
    EXPECT_EQ(ear.changes, 1);
    EXPECT_EQ(fixture.history().getStepCount(), 1);

    // One undo takes back the drag and the typing together.
    fixture.processor->undo();
    // Gain went from 1.0 to 0.5 by the drag and to 1.5 by the typing. Had the typing opened its
    // own step, this undo would stop at 0.5.
    EXPECT_FLOAT_EQ(fixture.plain(Gain), 1.0f);
}

TEST_F(ControlEditorCommitTest, BlanksGoValueTextsAreReadAndJunkChangesNothing)
{
    struct Case
    {
        kit::FixtureParameter parameter;
        const char* typed;
        bool commits;
        float expected;
    };
    // Blanks are dropped before reading, so "1 000" becomes 1000 and ends at Gain's upper limit of
    // 2. Where nothing commits, the expected value is the parameter's starting value: 1 for Gain,
    // 0 for Mode.
    const Case cases[] = {
        {Gain, "1 000", true, 2.0f}, // 1000, clamped by the range
        {Gain, " 0 . 25 ", true, 0.25f}, {Mode, "c", true, 2.0f},
        {Mode, " B ", true, 1.0f},       {Gain, "loud", false, 1.0f}, // not 0
        {Mode, "", false, 0.0f},         {Mode, "D", false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // New parameters for each case, so a value committed by one case cannot pass for the
        // result of the next.
        ProcessorWithHistory local;
        auto row = std::make_unique<ControlEditorListBoxItem>(toJuceColour(Colors::blue), &at.skin);
        row->setParameterEntry(1, local.entry(c.parameter), false);
        row->setSize(92, 36);
        HostEar ear(local.host(c.parameter));
        row->getTextEditor().setText(c.typed);
        EXPECT_EQ(row->commit(), c.commits);
        EXPECT_FLOAT_EQ(local.plain(c.parameter), c.expected);
        // A rejected text must not reach the host at all, not even as a change to the same value.
        EXPECT_EQ(ear.changes, c.commits ? 1 : 0);
        if (!c.commits)
        {
            // Selected again, ready to be typed over.
            EXPECT_EQ(row->getTextEditor().getHighlightedRegion(),
                      juce::Range<int>(0, row->getTextEditor().getTotalNumChars()));
        }
    }
}

TEST_F(ControlEditorCommitTest, ReadsThousandsAndValueTextsInAnyCase)
{
    // This range holds 1000 without clamping, unlike Gain's. Reading just the "1" would end at the
    // lower limit of 20, so the result shows that the whole number was read.
    juce::AudioParameterFloat frequency(juce::ParameterID("Frequency", 1), "Frequency",
                                        juce::NormalisableRange<float>(20.0f, 20000.0f), 440.0f);
    juce::AudioParameterChoice type(juce::ParameterID("Type", 1), "Type", {"Low Pass", "High Pass"}, 1);
    struct Case
    {
        juce::RangedAudioParameter& parameter;
        const char* typed;
        float expected;
    };
    const Case cases[] = {
        {frequency, "1 000", 1000.0f},
        {type, "Low Pass", 0.0f},
        // JUCE's own choice parser is exact; the value text found for the typing is what it reads.
        {type, "high pass", 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        DSP::AudioParameterData entry;
        entry.audioParameter = &c.parameter;
        ControlEditorListBoxItem row(toJuceColour(Colors::blue), &at.skin);
        row.setParameterEntry(0, entry, false);
        row.getTextEditor().setText(c.typed);
        // Without this, a commit that did nothing could pass when the parameter already had the
        // expected choice. For "high pass", expected at 1, it starts at 0.
        type = c.expected == 0.0f ? 1 : 0; // starts at the other choice
        EXPECT_TRUE(row.commit());
        // getValue() is normalised to 0..1, so it is converted back to hertz or a choice index
        // before comparing.
        EXPECT_FLOAT_EQ(c.parameter.convertFrom0to1(c.parameter.getValue()), c.expected);
    }
}

TEST_F(ControlEditorCommitTest, ReturnDoesWhatOkDoes)
{
    auto& row = rowFor(Mode);
    row.getTextEditor().setText("C");
    // Calling an empty std::function would throw, so a missing handler has to end the test here.
    ASSERT_TRUE(row.getTextEditor().onReturnKey != nullptr);
    row.getTextEditor().onReturnKey();
    EXPECT_EQ(fixture.plain(Mode), 2.0f);
}
} // namespace Korvel::UI::Testing
