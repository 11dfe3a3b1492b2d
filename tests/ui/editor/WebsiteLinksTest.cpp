/*
 * Checks which addresses are accepted as the site and what is launched when the site or a download
 * page is opened. A recording launcher stands in for the browser, so the tests can count the
 * launches and compare the addresses in the order they were requested.
 */
#include "ui/editor/WebsiteLinks.h"

#include <gtest/gtest.h>

#include <vector>

namespace Korvel::UI
{
namespace
{
struct Opened
{
    std::vector<juce::String> addresses;

    WebsiteLinks::Launcher launcher()
    {
        // The lambda captures `this`, so an Opened must outlive the links that hold its launcher.
        // The tests declare it first for that reason.
        return [this](const juce::URL& url) { addresses.push_back(url.toString(true)); };
    }
};

TEST(WebsiteLinks, OnlyHttpsAddressesAreKept)
{
    struct Case
    {
        const char* address;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"https://korvel.example", true},
        {"HTTPS://korvel.example/sub", true},
        {"", false},
        {"http://korvel.example", false},
        {"https://", false},
        {"https:///path", false},
        {"ftp://korvel.example", false},
        {"korvel.example", false},
        {"https://korvel.example/a b", false},
        {"https://korvel.example\\x", false},
        {"https://korvel.example/\xc3\xa9", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        // The table holds a row with bytes above ASCII, so the text has to be decoded as UTF-8
        // before it is checked.
        EXPECT_EQ(WebsiteLinks::isAcceptedSite(juce::String::fromUTF8(c.address)), c.accepted);
        Opened opened;
        const WebsiteLinks links(juce::String::fromUTF8(c.address), opened.launcher());
        EXPECT_EQ(links.getSiteAddress().isNotEmpty(), c.accepted);
        links.openSite();
        links.openDownloadPage("krvlvelto");
        // An accepted address gives two launches, one from openSite and one from openDownloadPage.
        EXPECT_EQ(opened.addresses.size(), c.accepted ? 2u : 0u) << "nothing opens without a site";
    }
}

TEST(WebsiteLinks, OpensTheSiteAndTheDownloadPageOnceEach)
{
    Opened opened;
    const WebsiteLinks links("https://korvel.example", opened.launcher());
    EXPECT_EQ(links.getDownloadPageAddress("krvlvelto"), "https://korvel.example/download/krvlvelto");

    links.openSite();
    ASSERT_EQ(opened.addresses.size(), 1u);
    EXPECT_EQ(opened.addresses[0], "https://korvel.example");

    links.openDownloadPage("krvlvelto");
    ASSERT_EQ(opened.addresses.size(), 2u);
    EXPECT_EQ(opened.addresses[1], "https://korvel.example/download/krvlvelto");
}

TEST(WebsiteLinks, TheBuiltInSiteIsEmptyOrHttps)
{
    const auto site = WebsiteLinks::builtInSite();
    // Both an empty and an accepted site pass, and the default constructor must take over
    // whichever value is built in.
    EXPECT_TRUE(site.isEmpty() || WebsiteLinks::isAcceptedSite(site));
    EXPECT_EQ(WebsiteLinks().getSiteAddress(), site);
}
} // namespace
} // namespace Korvel::UI
