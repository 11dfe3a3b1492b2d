#include "ui/browser/BrowserTestKit.h"

#include "ui/support/MessageLoop.h"
#include "ui/support/Screenshot.h"

namespace Korvel::Test
{
namespace
{
namespace fs = std::filesystem;

// The browser in a real window on the private display of run-on-xvfb.sh (ctest label `display`), where
// keyboard focus is real: keys reach whatever JUCE's focus gives them.
struct BrowserOnDisplay : BrowserFixture
{
    void SetUp() override
    {
        if (!hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
        writeUserPreset("Alpha.fxt");
        writeUserPreset("Beta.fxt");
        rescan();
        build();
        window.setBounds(0, 0, 1200, 566);
        window.addChildComponent(*browser);
        window.addToDesktop(0);
        window.setVisible(true);
        runMessageLoopUntil([this] { return window.isShowing(); });
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
        {
            window.removeAllChildren();
            window.removeFromDesktop();
        }
    }

    // A key as the window's peer hands it to the focused component.
    void press(const juce::KeyPress& key)
    {
        window.getPeer()->handleKeyPress(key);
        runMessageLoopFor(30);
    }
    std::string current()
    {
        return presets().currentPreset != nullptr ? presets().currentPreset->name : "<none>";
    }

    juce::Component window;
};

TEST_F(BrowserOnDisplay, OpensWithThePresetsFocusedAndTheArrowsLoading)
{
    browser->setVisible(true);
    ASSERT_TRUE(runMessageLoopUntil([this] { return browser->presetsList->hasKeyboardFocus(true); }));
    ASSERT_EQ(current(), "Default");
    press(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(current(), "Alpha");
    press(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(current(), "Beta");
    press(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(current(), "Alpha");
}

TEST_F(BrowserOnDisplay, TheDialogsTakeTheKeyboardAndEscapeDoesNotCloseSaveAs)
{
    browser->setVisible(true);
    click(browser->getButtons().saveAsButton->getButton());
    auto& dialog = browser->getSaveAsDialog();
    ASSERT_TRUE(runMessageLoopUntil([&] { return dialog.nameField.hasKeyboardFocus(false); }));
    // Focus selects the whole name, so typing replaces it.
    EXPECT_EQ(dialog.nameField.getHighlightedText(), "Default");
    dialog.nameField.setText("Typed", true);
    press(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(dialog.isVisible());
    press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(fs::exists(userFolder() / "Typed.fxt"));
    EXPECT_EQ(current(), "Typed");

    click(browser->getButtons().deleteButton->getButton());
    auto& confirm = browser->getConfirmDialog();
    ASSERT_TRUE(confirm.isVisible());
    EXPECT_TRUE(
        runMessageLoopUntil([&] { return confirm.actionButton.getButton().hasKeyboardFocus(false); }));
    // The veil takes the clicks meant for the browser behind it.
    EXPECT_EQ(window.getComponentAt(juce::Point<int>(600, 40)), &browser->getVeil());
    press(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_FALSE(confirm.isVisible());
    EXPECT_FALSE(fs::exists(userFolder() / "Typed.fxt"));
}
} // namespace
} // namespace Korvel::Test
