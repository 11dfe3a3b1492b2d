/*
 * Checks the two-way link between a combo box and a host parameter: a parameter change moves the
 * selection, and a pick reaches the host as a single gesture. Each test attaches the shared box to
 * Mode and listens with a HostEar. Item ids start at 1 and plain values at 0, so id 3 stands for
 * value 2. An ear made before the attachment also hears what construction does; one made after it
 * hears only later traffic.
 */
#include "EditingTestKit.h"

#include "ui/controls/DropdownListAttachment.h"

#include <gtest/gtest.h>

namespace Korvel::UI::Testing
{
namespace
{
using Test::Gain;
using Test::Mode;

class DropdownListAttachmentTest : public ::testing::Test
{
protected:
    DropdownListAttachmentTest()
    {
        box.addItemList({"A", "B", "C"}, 1);
        box.onChange = [this] { ++boxChanges; };
    }

    // Attachments and ears are locals of the tests, so they are gone before the box and processor
    // they refer to.
    ProcessorWithHistory fixture;
    juce::ComboBox box;
    int boxChanges = 0;
};
} // namespace

TEST_F(DropdownListAttachmentTest, AParameterChangeMovesTheSelectionWithoutWritingBack)
{
    fixture.setPlain(Mode, 1.0f);
    HostEar ear(fixture.host(Mode));
    DropdownListAttachment attachment(fixture.host(Mode), box);
    // The initial update selects without a word to the host.
    EXPECT_EQ(box.getSelectedId(), 2);
    EXPECT_EQ(ear.begins + ear.changes, 0);

    // Leaves out whatever construction did to the box.
    boxChanges = 0;
    fixture.setPlain(Mode, 2.0f);
    EXPECT_EQ(box.getSelectedId(), 3);
    EXPECT_EQ(boxChanges, 1); // at once, on this (the message) thread
    EXPECT_EQ(ear.begins, 0);
    EXPECT_EQ(ear.changes, 1); // the host's own change, nothing written back
    EXPECT_EQ(fixture.plain(Mode), 2.0f);

    // The value already shown: nothing at all.
    attachment.setHistoryManager(&fixture.history());
    fixture.host(Mode).sendValueChangedMessageToListeners(fixture.host(Mode).getValue());
    EXPECT_EQ(boxChanges, 1);
    EXPECT_EQ(ear.begins, 0);
}

TEST_F(DropdownListAttachmentTest, APickIsOneGestureAndOneUndoStep)
{
    DropdownListAttachment attachment(fixture.host(Mode), box);
    attachment.setHistoryManager(&fixture.history());
    HostEar ear(fixture.host(Mode));

    // An earlier step: the pick must not merge into it.
    fixture.history().beginNewStep();
    fixture.setPlain(Gain, 1.5f);
    ASSERT_EQ(fixture.history().getStepCount(), 1);

    // Synchronous, so the result can be checked without running the message loop.
    box.setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(fixture.plain(Mode), 2.0f);
    EXPECT_EQ(ear.begins, 1);
    EXPECT_EQ(ear.ends, 1);
    EXPECT_EQ(fixture.history().getStepCount(), 2);

    // Takes back the pick alone: Mode returns from 2 to 0, while Gain keeps its 1.5.
    fixture.processor->undo();
    EXPECT_EQ(fixture.plain(Mode), 0.0f);
    EXPECT_EQ(box.getSelectedId(), 1);
    EXPECT_FLOAT_EQ(fixture.plain(Gain), 1.5f);
}

TEST_F(DropdownListAttachmentTest, WithoutHistoryAPickIsStillOneGesture)
{
    DropdownListAttachment attachment(fixture.host(Mode), box);
    HostEar ear(fixture.host(Mode));
    box.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(fixture.plain(Mode), 1.0f);
    EXPECT_EQ(ear.begins, 1);
    EXPECT_EQ(ear.ends, 1);
}

TEST_F(DropdownListAttachmentTest, AnEmptiedBoxLeavesTheParameterAlone)
{
    fixture.setPlain(Mode, 2.0f);
    DropdownListAttachment attachment(fixture.host(Mode), box);
    HostEar ear(fixture.host(Mode));
    // Leaves id 0, which would map to the value -1 if it were written.
    box.clear(juce::sendNotificationSync);
    EXPECT_EQ(fixture.plain(Mode), 2.0f);
    EXPECT_EQ(ear.begins + ear.changes, 0);
}
} // namespace Korvel::UI::Testing
