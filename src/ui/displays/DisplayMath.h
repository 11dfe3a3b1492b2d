#pragma once

#include "ui/skin/SizeReference.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

// Small conversions the filter display, its points and the frequency grid share. Any thread.
namespace Korvel::UI::DisplayMath
{
// Magnitudes below this (-100 dB) are drawn at it, so silence stays a finite line below any scale.
inline constexpr float kMagnitudeFloor = 0.00001f;

// An alpha in 0..1 as a byte: 0 at or below 0, 255 at or above 1 (NaN gives 0), else rounded.
std::uint8_t alphaByte(float alpha);

// 20 × log10(max(magnitude, kMagnitudeFloor)).
float decibels(float magnitude);

// The height of `value` on a vertical axis from `bottom` (at `height`) to `top` (at 0).
float heightOf(float value, float bottom, float top, float height);

// Whether a value axis from `bottom` to `top` can place anything: both finite and not equal.
bool isUsableRange(float bottom, float top);

// The colour of channel curve i: the control colour's hue and saturation, lightness raised by 0.1 per
// channel, opaque (transparent when the control colour is).
juce::Colour channelCurveColour(juce::Colour control, int channel);

// The frame a display clips to: a rounded rectangle inset by half a border (at least one pixel) on each
// side of a width × height area, moved by `offset`, with the skin's corner radius.
juce::Path insetFrame(const SizeReference& sizes, float width, float height, juce::Point<float> offset = {});

// The shortest general form with at most six significant digits: -90, 12, 0.5, 100.
juce::String shortestText(float value);
} // namespace Korvel::UI::DisplayMath
