/*
 * Checks the footer's layout, its painted grip, the rules that decide which of the three notice
 * labels shows, the text colours and the link behind the update button. The footer gets its clock
 * as a lambda that reads the fixture's `now`, so a test moves time by assigning that field and
 * then calls hideExpiredTimedNotice in place of the editor's timer. Display calls and expiry
 * checks both change label visibility, so their order matters: the sequence tests state the
 * visible labels after each step.
 */
#include "ui/editor/Footer.h"
#include "ui/skin/SizeReferenceComponent.h"
#include "ui/support/MouseEvents.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Korvel::UI
{
namespace
{
// Paints the component and its children into a bitmap without a window. The image starts fully
// transparent, so an alpha above 0 means that something was drawn there. Width and height are
// raised to at least 1 because a JUCE image must not be empty, and the software image type keeps
// the pixels independent of the platform's native renderer.
juce::Image paintOnce(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()), std::max(1, component.getHeight()),
                      true, juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

// A footer of 1200 x 25 under a 640-pixel size reference (e = 8/3), on a clock the test moves.
struct FooterFixture : ::testing::Test
{
    // The default link has an empty address, so a test that doesn't care about the website passes
    // nothing. The lambda captures `this` and reads `now` at each call, which is why a later
    // assignment to `now` reaches the footer.
    explicit FooterFixture(WebsiteLinks links = WebsiteLinks(""))
        : footer("krvlvelto", std::move(links), [this] { return now; })
    {
        sizes.setSize(10, 640);
        footer.setSkin(&skin);
        footer.setBounds(0, 0, 1200, 25);
    }

    // The order of these members matters. The skin takes the address of `sizes` and the footer
    // takes the address of the skin, so the footer comes last and is destroyed first, while both
    // still exist.
    std::int64_t now = 1'000'000;
    SizeReferenceComponent sizes;
    Korvel::Test::RecordingSkin skin{&sizes};
    Footer footer;
};

// Without the button the labels end 10 pixels before the right edge, 1200 - 10 = 1190. With it
// they end 10 pixels before the button: 1200 - 180 = 1020 for its left edge, and 1020 - 10 = 1010
// for the labels. The three labels share the same bounds, so visibility alone decides which notice
// is seen.
TEST_F(FooterFixture, LabelsMakeRoomForTheUpdateButton)
{
    EXPECT_FALSE(footer.updateButton.isVisible());
    for (auto* label : {&footer.permanentLabel, &footer.temporaryLabel, &footer.timedLabel})
        EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 0, 1190, 25));

    // The editor shows it on the news of a newer version and lays the footer out again.
    footer.updateButton.setVisible(true);
    // Showing a child doesn't make JUCE lay out its parent again, so without this call the labels
    // would keep their width of 1190.
    footer.resized();
    for (auto* label : {&footer.permanentLabel, &footer.temporaryLabel, &footer.timedLabel})
        EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(0, 0, 1010, 25));
    EXPECT_EQ(footer.updateButton.getBounds(), juce::Rectangle<int>(1020, 0, 180, 25));
}

TEST_F(FooterFixture, DrawsOnlyTheGripInTheCorner)
{
    const auto image = paintOnce(footer);
    const juce::Colour grey(0xFF5C5C5C);

    // Three lines x + y = 1217, 1219.67 and 1222.33 (pixel centres), 8/3 thick: together a band along
    // the corner's diagonal.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1192, 24}, {1196, 20}, {1198, 19}, {1197, 22},
                                                               {1195, 23}})
    {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_EQ(image.getPixelAt(x, y), grey);
    }
    // Past the outer line's edge, and everything away from the corner: nothing.
    int paintedElsewhere = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 1200; ++x)
        {
            // Signed distance of the pixel's centre from the first line, negative on the side away
            // from the corner. The line reaches 1.33 pixels to that side; the further 1.0 leaves
            // out pixels that its smoothed edge may touch partly.
            const auto distance = (float(x) + 0.5f + float(y) + 0.5f - 1217.0f) / std::sqrt(2.0f);
            if (distance < -1.34f - 1.0f)
                paintedElsewhere += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        }
    EXPECT_EQ(paintedElsewhere, 0);
    // This pixel is closer than the scan above goes: its centre has the sum 1214, a distance of
    // -2.12. Its nearest corner has the sum 1215, a distance of -1.41, which is still just outside
    // the line's edge at -1.33.
    EXPECT_EQ(image.getPixelAt(1195, 18).getAlpha(), 0);
}

TEST_F(FooterFixture, StartsWithEmptyNoticesAndAHiddenUpdateButton)
{
    for (auto* label : {&footer.permanentLabel, &footer.temporaryLabel, &footer.timedLabel})
    {
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(label->getText().isEmpty());
        EXPECT_EQ(label->getName(), "Notification");
        EXPECT_TRUE(label->getWantsKeyboardFocus());
        EXPECT_TRUE(label->isAccessible()) << "notices are read out";
        EXPECT_EQ(label->getJustificationType(), juce::Justification::centredLeft);
    }
    // The first check of the editor's timer.
    footer.hideExpiredTimedNotice();
    // A fresh footer shows the three labels until the first check, which hides the timed one
    // although no timed notice was ever given. The other two stay visible, but empty.
    EXPECT_FALSE(footer.timedLabel.isVisible());
    EXPECT_TRUE(footer.permanentLabel.isVisible());
    EXPECT_TRUE(footer.temporaryLabel.isVisible());

    EXPECT_EQ(footer.getTitle(), "Plugin footer");
    // In JUCE a keyboard focus container counts as a focus container too, so it takes both checks
    // to pin the plain kind: the children form a group for accessibility, but Tab isn't confined
    // to the footer.
    EXPECT_TRUE(footer.isFocusContainer());
    EXPECT_FALSE(footer.isKeyboardFocusContainer());
    EXPECT_EQ(footer.updateButton.getExplicitFocusOrder(), 2);
    EXPECT_EQ(footer.updateButton.getSkinData().texts, std::vector<juce::String>{"Update"});
}

// One row of a sequence. The clock advances first, then the notice or the check runs, then the
// three flags are compared. In a check the visibility and style columns are not used; the tables
// fill them with P and plain.
struct Step
{
    // A notice, or a check of the timer when text is null; each after `advance` milliseconds.
    std::int64_t advance;
    const char* text;
    Footer::NotificationVisibility visibility;
    Footer::NotificationStyle style;
    // Visible afterwards: permanent, temporary, timed.
    bool permanentShown, temporaryShown, timedShown;
};

struct Sequence
{
    const char* name;
    std::vector<Step> steps;
    // What the permanent label then holds.
    const char* permanentText;
    juce::Colour permanentColour;
};

// Short names that keep a table row on one line. Mind that T is the temporary kind and D the timed
// one.
constexpr auto P = Footer::permanent;
constexpr auto T = Footer::temporary;
constexpr auto D = Footer::timed;
constexpr auto plain = Footer::plain;
constexpr auto red = Footer::red;
constexpr auto green = Footer::green;

TEST_F(FooterFixture, NoticeSequences)
{
    // Expiry is strict: a timed notice is still there at 5000 ms and gone at 5001. In the second
    // sequence the checks come at 100 + 4900 = 5000 and one millisecond later. In the fourth,
    // "Two" arrives at 3000 and the check at 6000 still finds it, since just 3000 ms of its own
    // time have passed; at 8001 its 5001 ms are over.
    const std::vector<Sequence> sequences{
        {"a temporary notice takes the permanent one's place; a later permanent one takes it back",
         {{0, nullptr, P, plain, true, true, false},
          {0, "Saved", P, plain, true, false, false},
          {10, "Loading", T, plain, false, true, false},
          {10, "Ready", P, green, true, false, false}},
         "Ready",
         juce::Colour(0xFF54BD61)},
        {"a permanent notice during a timed one appears in its own colour when the timed one ends",
         {{0, nullptr, P, plain, true, true, false},
          {0, "Copied", D, plain, false, false, true},
          {100, "Newer version", P, red, false, false, true},
          {4900, nullptr, P, plain, false, false, true},
          {1, nullptr, P, plain, true, false, false}},
         "Newer version",
         juce::Colour(0xFFFF6759)},
        {"a temporary notice during a timed one is never seen",
         {{0, nullptr, P, plain, true, true, false},
          {0, "Copied", D, plain, false, false, true},
          {10, "Working", T, plain, false, false, true},
          {4991, nullptr, P, plain, true, false, false}},
         "",
         juce::Colour(0xFFF8F8F8)},
        {"a new timed notice starts its five seconds again",
         {{0, nullptr, P, plain, true, true, false},
          {0, "One", D, plain, false, false, true},
          {3000, "Two", D, plain, false, false, true},
          {3000, nullptr, P, plain, false, false, true},
          {2001, nullptr, P, plain, true, false, false}},
         "",
         juce::Colour(0xFFF8F8F8)},
        {"an empty text clears its label, which still shows",
         {{0, nullptr, P, plain, true, true, false},
          {0, "Saved", P, red, true, false, false},
          {0, "", P, plain, true, false, false}},
         "",
         juce::Colour(0xFFF8F8F8)},
    };
    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE(sequence.name);
        // Each sequence starts from the same time with its own footer, because texts, colours and
        // visibility left by the previous one would change the expected flags.
        now = 1'000'000;
        Footer fresh("krvlvelto", WebsiteLinks(""), [this] { return now; });
        fresh.setSkin(&skin);
        fresh.setBounds(0, 0, 1200, 25);
        int index = 0;
        for (const auto& step : sequence.steps)
        {
            SCOPED_TRACE(index++);
            now += step.advance;
            if (step.text == nullptr)
                fresh.hideExpiredTimedNotice();
            else
                fresh.displayNotification(step.text, step.visibility, step.style);
            EXPECT_EQ(fresh.permanentLabel.isVisible(), step.permanentShown);
            EXPECT_EQ(fresh.temporaryLabel.isVisible(), step.temporaryShown);
            EXPECT_EQ(fresh.timedLabel.isVisible(), step.timedShown);
        }
        // The permanent label is checked even where another label was shown last: a notice given
        // to it while hidden must be stored with its own style, and a temporary or timed notice
        // must not overwrite it.
        EXPECT_EQ(fresh.permanentLabel.getText(), sequence.permanentText);
        EXPECT_EQ(fresh.permanentLabel.findColour(juce::Label::textColourId), sequence.permanentColour);
    }
}

TEST_F(FooterFixture, ATimedNoticeLastsFiveSecondsOnItsClock)
{
    footer.hideExpiredTimedNotice();
    const auto shownAt = now;
    footer.displayNotification("Copied", Footer::timed, Footer::green);
    // The start is the clock's reading at the moment of display; the expiry check measures from
    // it.
    EXPECT_EQ(footer.timedNoticeStart, shownAt);
    EXPECT_EQ(footer.timedLabel.getText(), "Copied");

    now = shownAt + 5000;
    footer.hideExpiredTimedNotice();
    EXPECT_TRUE(footer.timedLabel.isVisible()) << "still there at t + 5000 ms";
    EXPECT_FALSE(footer.permanentLabel.isVisible());

    // 16 ms past the limit the permanent label returns, although it is empty here.
    now = shownAt + 5016;
    footer.hideExpiredTimedNotice();
    EXPECT_FALSE(footer.timedLabel.isVisible());
    EXPECT_TRUE(footer.permanentLabel.isVisible());
}

TEST_F(FooterFixture, StylesColourTheText)
{
    // The styles are given as numbers so that 3 can be tried as well; it falls to black, while 0,
    // 1 and 2 give the colours that NoticeSequences expects for plain, red and green.
    const std::vector<std::pair<int, juce::Colour>> cases{
        {0, juce::Colour(0xFFF8F8F8)}, {1, juce::Colour(0xFFFF6759)}, {2, juce::Colour(0xFF54BD61)},
        {3, juce::Colours::black}};
    for (const auto& [style, colour] : cases)
    {
        SCOPED_TRACE(style);
        footer.displayNotification("Note", Footer::temporary, static_cast<Footer::NotificationStyle>(style));
        EXPECT_EQ(footer.temporaryLabel.findColour(juce::Label::textColourId), colour);
        EXPECT_EQ(footer.temporaryLabel.findColour(juce::Label::textColourId).getAlpha(), 0xFF);
    }
}

TEST(FooterUpdateButton, OpensTheDownloadPage)
{
    for (const char* site : {"https://korvel.example", ""})
    {
        SCOPED_TRACE(site);
        // Declared before the footer because the launcher keeps a reference to it. The launcher
        // records the address in place of opening a browser.
        std::vector<juce::String> opened;
        SizeReferenceComponent sizes;
        sizes.setSize(10, 640);
        Korvel::Test::RecordingSkin skin(&sizes);
        Footer footer("krvlvelto",
                      WebsiteLinks(site, [&opened](const juce::URL& url) { opened.push_back(url.toString(true)); }));
        footer.setSkin(&skin);
        footer.setBounds(0, 0, 1200, 25);
        footer.updateButton.setVisible(true);
        // Gives the button its place after it is shown, so that the click at (5, 5) falls inside
        // it.
        footer.resized();

        auto& button = footer.updateButton.getButton();
        const auto event = Korvel::Test::mouseEvent(button, Korvel::Test::leftButton, {5.0f, 5.0f});
        button.mouseDown(event);
        button.mouseUp(event);
        // The page is the site followed by /download/ and the name given to the footer. With an
        // empty site the click must not reach the launcher at all.
        if (*site != 0)
            EXPECT_EQ(opened, std::vector<juce::String>{"https://korvel.example/download/krvlvelto"});
        else
            EXPECT_TRUE(opened.empty());
    }
}
} // namespace
} // namespace Korvel::UI
