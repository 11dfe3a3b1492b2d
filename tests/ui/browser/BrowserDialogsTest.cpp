/*
 * Tests the browser's confirmation and save-as dialogs: their texts and colours, what reaches the
 * listener, when they close, their layout and their painting. The fixture puts both dialogs over
 * one shared veil and reports to one recording listener. A test opens a dialog, clicks or types,
 * lets the message loop run where the reaction is asynchronous, then checks the recorded calls and
 * the visibility of dialog and veil together.
 */
#include "ui/browser/ConfirmDialog.h"
#include "ui/browser/DialogBackground.h"
#include "ui/browser/SaveAsDialog.h"

#include "ui/browser/BrowserTestKit.h"
#include "ui/support/MessageLoop.h"
#include "ui/support/RecordingSkin.h"

namespace Korvel::Test
{
namespace
{
const juce::Colour kBlue(0xFF00B8F8);
const juce::Colour kRed(0xFFFF6759);
const juce::Colour kLightGrey(0xFF5C5C5C);

// Stands in for the browser as listener of both dialogs. It records each call in order and decides
// through `saveSucceeds` how a save is answered, which in turn decides whether the save-as dialog
// closes.
struct Calls : UI::ConfirmDialog::Listener, UI::SaveAsDialog::Listener
{
    void onConfirm(UI::ConfirmDialog::Action action) override
    {
        // The dialog is still open while the browser acts.
        confirmed.push_back(
            {action, confirmVisibleDuringCall != nullptr && confirmVisibleDuringCall->isVisible()});
    }
    bool onSavePresetAs(std::string name, std::vector<std::string> categories) override
    {
        saved.push_back(name);
        savedCategories = categories;
        return saveSucceeds;
    }

    std::vector<std::pair<UI::ConfirmDialog::Action, bool>> confirmed;
    std::vector<std::string> saved;
    std::vector<std::string> savedCategories;
    bool saveSucceeds = true;
    // Must be set before a confirmation is clicked; while it is null, each call is recorded as not
    // visible.
    juce::Component* confirmVisibleDuringCall = nullptr;
};

// Both dialogs over one veil at the browser's dialog size (341 x 171) under the default skin at 640 pixels.
struct Dialogs : ::testing::Test
{
    Dialogs()
    {
        sizes.setSize(10, 640);
        calls.confirmVisibleDuringCall = &confirm;
        // The casts give both pointers the common base type, without which the braced list has no
        // single element type to loop over.
        for (UI::Dialog* dialog : {static_cast<UI::Dialog*>(&confirm), static_cast<UI::Dialog*>(&saveAs)})
        {
            dialog->setSkin(&skin);
            dialog->setBounds(0, 0, 341, 171);
        }
    }
    void open(UI::Dialog& dialog)
    {
        // Opening a dialog takes both calls, as the veil is a component of its own. Closing is
        // left to the dialog, and the tests check that it hides both.
        veil.setVisible(true);
        dialog.setVisible(true);
    }
    // Typed into the name field; the change reaches the dialog asynchronously.
    void type(const juce::String& text)
    {
        // The second argument asks for a change notification, without which the dialog would not
        // learn of the new text.
        saveAs.nameField.setText(text, true);
        runMessageLoopFor(20);
    }

    UI::SizeReferenceComponent sizes;
    // Members are destroyed in reverse order, so the dialogs below go before the veil, listener
    // and skin they were given, and the skin before the size reference it was built with.
    UI::DefaultSkin skin{sizes};
    Calls calls;
    UI::DialogBackground veil;
    UI::ConfirmDialog confirm{&veil, &calls};
    UI::SaveAsDialog saveAs{&veil, &calls};
};

TEST_F(Dialogs, TheConfirmationShowsTheActionsTextColourAndQuestion)
{
    EXPECT_EQ(confirm.messageLabel.getName(), "Dialog message");
    EXPECT_EQ(confirm.messageLabel.getText(), "Are you sure you want to delete this preset?");
    // Before an action is chosen the delete question is already there, but the action button has
    // no text yet.
    EXPECT_TRUE(confirm.actionButton.getSkinData().texts.empty());
    EXPECT_EQ(confirm.cancelButton.getSkinData().texts, std::vector<juce::String>{"Cancel"});
    EXPECT_EQ(confirm.cancelButton.getButton().getTitle(), "Cancel");
    EXPECT_EQ(confirm.cancelButton.getControlColour(), kLightGrey);

    struct Row
    {
        UI::ConfirmDialog::Action action;
        const char* text;
        juce::Colour colour;
        const char* question;
    };
    // Overwrite first, then delete: the dialog switches over completely.
    for (const auto& row : {Row{UI::ConfirmDialog::overwriteAction, "Save", kBlue,
                                "Are you sure you want to overwrite this preset?"},
                            Row{UI::ConfirmDialog::deleteAction, "Delete", kRed,
                                "Are you sure you want to delete this preset?"}})
    {
        SCOPED_TRACE(row.text);
        confirm.setActionButton(row.action);
        EXPECT_EQ(confirm.getAction(), row.action);
        EXPECT_EQ(confirm.actionButton.getSkinData().texts, std::vector<juce::String>{row.text});
        EXPECT_EQ(confirm.actionButton.getButton().getTitle(), row.text);
        EXPECT_EQ(confirm.actionButton.getControlColour(), row.colour);
        EXPECT_EQ(confirm.messageLabel.getText(), row.question);
    }
}

TEST_F(Dialogs, TheActionButtonConfirmsThenCloses_CancelOnlyCloses)
{
    for (const auto action : {UI::ConfirmDialog::overwriteAction, UI::ConfirmDialog::deleteAction})
    {
        confirm.setActionButton(action);
        open(confirm);
        click(confirm.actionButton.getButton());
        // Stops the test here if nothing was recorded, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(calls.confirmed.empty());
        // The `true` was recorded inside the callback, so together with the checks below it proves
        // the order: the listener is called first, the dialog closes afterwards.
        EXPECT_EQ(calls.confirmed.back(), std::make_pair(action, true));
        EXPECT_FALSE(confirm.isVisible());
        EXPECT_FALSE(veil.isVisible());
    }
    // The two confirmations above stay in the record, so Cancel is checked by the count not
    // growing.
    const auto before = calls.confirmed.size();
    open(confirm);
    click(confirm.cancelButton.getButton());
    EXPECT_EQ(calls.confirmed.size(), before);
    EXPECT_FALSE(confirm.isVisible());
    EXPECT_FALSE(veil.isVisible());
}

TEST_F(Dialogs, SaveFollowsTheFieldAndSavesOnlyAUsableName)
{
    EXPECT_EQ(saveAs.titleLabel.getText(), "Save preset as...");
    EXPECT_EQ(saveAs.nameField.getName(), "Preset name input field");
    EXPECT_EQ(saveAs.nameField.getTextToShowWhenEmpty(), "Enter preset name...");
    EXPECT_EQ(saveAs.saveButton.getControlColour(), kBlue);
    EXPECT_EQ(saveAs.saveButton.getActivity(), 0.0f);

    open(saveAs);
    // Save and Return with an empty field (or one that leaves no file name) do nothing.
    for (const char* text : {"", " . "})
    {
        type(text);
        EXPECT_EQ(saveAs.saveButton.getActivity(), 0.0f) << text;
        // The button only looks inactive. As it stays enabled, the click does reach the dialog,
        // and it is the unusable name that stops the save.
        EXPECT_TRUE(saveAs.saveButton.getButton().isEnabled());
        click(saveAs.saveButton.getButton());
        saveAs.nameField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // Gives a save or close that arrives late the time to show up before the checks that
        // nothing happened.
        runMessageLoopFor(20);
        EXPECT_TRUE(calls.saved.empty()) << text;
        EXPECT_TRUE(saveAs.isVisible());
    }

    type("Warm");
    EXPECT_EQ(saveAs.saveButton.getActivity(), 1.0f);
    // Escape leaves the dialog open.
    saveAs.nameField.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    runMessageLoopFor(20);
    EXPECT_TRUE(saveAs.isVisible());

    saveAs.nameField.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    runMessageLoopFor(20);
    EXPECT_EQ(calls.saved, std::vector<std::string>{"Warm"});
    EXPECT_TRUE(calls.savedCategories.empty());
    EXPECT_FALSE(saveAs.isVisible());
    EXPECT_FALSE(veil.isVisible());

    // The text is kept for the next use; a save that fails keeps the dialog open.
    open(saveAs);
    EXPECT_EQ(saveAs.nameField.getText(), "Warm");
    calls.saveSucceeds = false;
    click(saveAs.saveButton.getButton());
    // The listener was asked a second time and refused, so the count grows although the dialog
    // stays open.
    EXPECT_EQ(calls.saved.size(), 2u);
    EXPECT_TRUE(saveAs.isVisible());
    EXPECT_TRUE(veil.isVisible());

    click(saveAs.cancelButton.getButton());
    EXPECT_EQ(calls.saved.size(), 2u);
    EXPECT_FALSE(saveAs.isVisible());
    EXPECT_FALSE(veil.isVisible());
}

TEST_F(Dialogs, LayOutAroundTheirMiddle)
{
    // i = 3, W' = 335, cx = 170, cy = 85, bw = 100.5, P = 38.4, S = 32, m = 3.56.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected{
        {&confirm.messageLabel, {3, 46, 335, 38}},   {&confirm.actionButton, {67, 85, 100, 38}},
        {&confirm.cancelButton, {171, 85, 100, 38}}, {&saveAs.nameField, {69, 65, 201, 32}},
        {&saveAs.titleLabel, {3, 26, 335, 38}},      {&saveAs.saveButton, {67, 100, 100, 38}},
        {&saveAs.cancelButton, {171, 100, 100, 38}},
    };
    // The expected bounds fit the figures above with fractions cut off: 341 - 2 * 3 = 335 wide;
    // the message starts at 85 - 38.4 = 46.6, so 46; the action button at 170 - 1.78 - 100.5 =
    // 67.72, so 67; Cancel at 170 + 1.78 = 171.78, so 171.
    for (const auto& [component, bounds] : expected)
    {
        SCOPED_TRACE(component->getName());
        EXPECT_EQ(component->getBounds(), bounds);
    }
    EXPECT_FLOAT_EQ(saveAs.nameField.getFont().getHeight(), skin.getTitleFont().getHeight());
}

TEST_F(Dialogs, ThePanelIsAMenuBackgroundOverAHalfTransparentVeil)
{
    RecordingSkin recording(&sizes);
    confirm.setSkin(&recording);
    paintOnce(confirm);
    // Asserted, because the data read next is that of the last recorded call and means nothing
    // without one.
    ASSERT_EQ(recording.popupMenuBackground.count, 1);
    const auto& data = recording.popupMenuBackground.last;
    // The dialog's 341 x 171 less a margin of 3 on each side.
    EXPECT_EQ(data.bounds, juce::Rectangle<float>(3.0f, 3.0f, 335.0f, 165.0f));
    EXPECT_TRUE(data.path.isEmpty());
    EXPECT_EQ(data.colour, juce::Colours::transparentBlack);
    EXPECT_EQ(data.activity, 1.0f);

    veil.setBounds(0, 0, 20, 20);
    // The background colour at half alpha (stored premultiplied, so its channels round).
    const auto pixel = paintOnce(veil).getPixelAt(10, 10);
    EXPECT_EQ(pixel.getAlpha(), 0x80);
    // At alpha 128 a stored step is worth about two levels: 0x1D = 29 is stored as about 14.6, and
    // a rounded 15 reads back as about 30. Hence the tolerance of 2.
    EXPECT_NEAR(pixel.getRed(), 0x1D, 2);
    EXPECT_EQ(pixel.getRed(), pixel.getBlue());
}
} // namespace
} // namespace Korvel::Test
