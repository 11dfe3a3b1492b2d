#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// The product icon and the maker's logo, drawn from the SVG documents the program embeds. Message thread.
class HeaderArtwork
{
public:
    static std::unique_ptr<juce::Drawable> createAppIcon();
    static std::unique_ptr<juce::Drawable> createLogo();

    // Null when the document is not SVG.
    static std::unique_ptr<juce::Drawable> fromSvg(const char* data, int size);
};
} // namespace Korvel::UI
