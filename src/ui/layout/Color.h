#pragma once

#include <cstdint>

namespace Korvel::UI
{
// A colour of a layout description or of the palette. `isSet` tells a colour that was given from the
// default, so that an uncoloured container can take its parent's colour.
struct Color
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool isSet = false;

    // 0xAARRGGBB, the value juce::Colour takes; the JUCE side wraps it, so this header stays JUCE-free.
    constexpr std::uint32_t argb() const
    {
        return (std::uint32_t(alpha) << 24) | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) |
               std::uint32_t(blue);
    }
};
} // namespace Korvel::UI
