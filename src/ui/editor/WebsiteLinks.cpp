/*
 * Opens the site or a product's download page through the injected launcher. An address is checked
 * once, on construction, and a refused one is stored as empty. Every later step treats empty as
 * "no site", so nothing is launched.
 */
#include "ui/editor/WebsiteLinks.h"

#ifndef VELTO_WEBSITE_URL
#define VELTO_WEBSITE_URL ""
#endif

namespace Korvel::UI
{
WebsiteLinks::WebsiteLinks(juce::String siteAddress, Launcher launcherToUse)
    : site(isAcceptedSite(siteAddress) ? siteAddress : juce::String()),
      launcher(std::move(launcherToUse))
{
}

juce::String WebsiteLinks::builtInSite()
{
    const juce::String address(VELTO_WEBSITE_URL);
    return isAcceptedSite(address) ? address : juce::String();
}

bool WebsiteLinks::isAcceptedSite(const juce::String& address)
{
    // Printable ASCII only, so the browser opens exactly what we checked.
    for (const auto c : address.toStdString())
    {
        // The cast matters where `char` is signed: bytes of non-ASCII characters would otherwise
        // be negative.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7f || byte == '\\')
            return false;
    }
    return address.startsWithIgnoreCase("https://") && address.length() > 8 && address[8] != '/';
}

WebsiteLinks::Launcher WebsiteLinks::defaultLauncher()
{
    return [](const juce::URL& url) { url.launchInDefaultBrowser(); };
}

juce::String WebsiteLinks::getDownloadPageAddress(const juce::String& productIdentifier) const
{
    if (site.isEmpty())
        return {};
    return site + "/download/" + productIdentifier;
}

void WebsiteLinks::openSite() const
{
    open(site);
}

void WebsiteLinks::openDownloadPage(const juce::String& productIdentifier) const
{
    open(getDownloadPageAddress(productIdentifier));
}

void WebsiteLinks::open(const juce::String& address) const
{
    if (address.isEmpty() || launcher == nullptr)
        return;
    // Without parsing, JUCE keeps the text whole instead of splitting off its query parameters.
    launcher(juce::URL::createWithoutParsing(address));
}
} // namespace Korvel::UI
