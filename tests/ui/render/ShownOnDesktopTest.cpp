/*
 * Runs one table of visibility flags through a three-level component tree, first off the desktop
 * and then in a real native window. Off the desktop the answer has to be false whatever the flags
 * say. In a window it has to be true exactly when the component and its ancestors are all visible,
 * and agree with JUCE's own isShowing(). The second setting needs a display, so it skips itself
 * without one.
 */
#include "ui/render/ShownOnDesktop.h"
#include "ui/support/Screenshot.h"

#include <gtest/gtest.h>

#include <vector>

using Korvel::UI::isShownOnDesktop;

namespace
{
// A window, a panel in it and a leaf in the panel.
struct Tree
{
    Tree()
    {
        window.setBounds(0, 0, 200, 100);
        panel.setBounds(10, 10, 100, 50);
        leaf.setBounds(5, 5, 20, 20);
        window.addAndMakeVisible(panel);
        panel.addAndMakeVisible(leaf);
        window.setVisible(true);
    }

    // Members are destroyed in reverse order, so the leaf leaves the panel and the panel leaves
    // the window before either parent goes.
    juce::Component window, panel, leaf;
};

struct VisibilityCase
{
    const char* name;
    bool windowVisible, panelVisible, leafVisible;
};

// Each row hides at most one level, so a failure points at one flag. With the panel hidden, for
// example, the window is still shown but panel and leaf are not.
const std::vector<VisibilityCase> kVisibilityCases{
    {"all visible", true, true, true},
    {"leaf hidden", true, true, false},
    {"panel hidden", true, false, true},
    {"window hidden", false, true, true},
};
} // namespace

TEST(ShownOnDesktop, NothingOffTheDesktopIsShown)
{
    for (const auto& c : kVisibilityCases)
    {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.window.setVisible(c.windowVisible);
        tree.panel.setVisible(c.panelVisible);
        tree.leaf.setVisible(c.leafVisible);
        for (auto* component : {&tree.window, &tree.panel, &tree.leaf})
            EXPECT_FALSE(isShownOnDesktop(*component));
    }
}

// In a real window it answers as `isShowing()` does for a window that is not minimised.
TEST(ShownOnDesktopOnDisplay, AnswersAsIsShowingInAWindow)
{
    if (!Korvel::Test::hasTestDisplay()) GTEST_SKIP() << "needs the private display of run-on-xvfb.sh";
    for (const auto& c : kVisibilityCases)
    {
        SCOPED_TRACE(c.name);
        Tree tree;
        tree.window.addToDesktop(0);
        tree.window.setVisible(c.windowVisible);
        tree.panel.setVisible(c.panelVisible);
        tree.leaf.setVisible(c.leafVisible);
        const bool leafShown = c.windowVisible && c.panelVisible && c.leafVisible;
        EXPECT_EQ(isShownOnDesktop(tree.leaf), leafShown);
        EXPECT_EQ(isShownOnDesktop(tree.panel), c.windowVisible && c.panelVisible);
        EXPECT_EQ(isShownOnDesktop(tree.window), c.windowVisible);
        for (auto* component : {&tree.window, &tree.panel, &tree.leaf})
            EXPECT_EQ(isShownOnDesktop(*component), component->isShowing());

        // Taken off the desktop, nothing in it is shown any more.
        tree.window.removeFromDesktop();
        for (auto* component : {&tree.window, &tree.panel, &tree.leaf})
            EXPECT_FALSE(isShownOnDesktop(*component));
    }
}
