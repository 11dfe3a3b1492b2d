#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Korvel::UI
{
// The maker's pages the editor opens: the site (the header's logo) and the product's download page (the
// footer's update button). Both go through one launcher, so tests never start a browser. Without a site
// address (none built in, or not https) nothing opens. Message thread.
class WebsiteLinks
{
public:
    using Launcher = std::function<void(const juce::URL&)>;

    explicit WebsiteLinks(juce::String siteAddress = builtInSite(), Launcher launcher = defaultLauncher());

    // The address the build was given, or empty when it is not an https address.
    static juce::String builtInSite();
    static bool isAcceptedSite(const juce::String& address);
    // Opens the page in the default web browser.
    static Launcher defaultLauncher();

    juce::String getSiteAddress() const { return site; }
    // The site + "/download/" + the product identifier; empty without a site.
    juce::String getDownloadPageAddress(const juce::String& productIdentifier) const;

    void openSite() const;
    void openDownloadPage(const juce::String& productIdentifier) const;

private:
    void open(const juce::String& address) const;

    juce::String site;
    Launcher launcher;
};
} // namespace Korvel::UI
