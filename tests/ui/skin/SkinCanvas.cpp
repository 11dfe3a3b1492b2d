/*
 * Backs the skin tests with an off-screen image and pixel comparisons. The canvas lays out a size
 * reference, builds the skin from it and opens a graphics context on the image; a test draws
 * through that context and reads the pixels back. `over` computes the blended colour to expect,
 * `colourNear` compares it with room for rounding, and `sameImage` allows no difference.
 */
#include "SkinCanvas.h"

#include <cstdlib>

namespace Korvel::UI::Testing
{
SkinCanvas::SkinCanvas(int width, int height, float unit, float pixelScale)
    : image(juce::Image::ARGB, width, height, true)
{
    // The first layout at 720 px fixes the reference; the second gives the wanted unit at this pixel scale.
    sizes.setSize(100, 720);
    // Unit 2 gives height 720 at pixel scale 1 and 360 at pixel scale 2, the same height once
    // scaled.
    sizes.setSize(100, juce::roundToInt(360.0f * unit / pixelScale));
    sizes.pixelScale = pixelScale;
    defaultSkin = std::make_unique<DefaultSkin>(sizes);
    context = std::make_unique<juce::Graphics>(image);
}

SkinCanvas::~SkinCanvas() = default;

bool SkinCanvas::isUntouched() const
{
    // The image was created cleared, so a nonzero pixel has been drawn on. Opaque black counts
    // too, since its alpha makes it 0xff000000.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getARGB() != 0)
                return false;
    return true;
}

juce::Colour over(juce::Colour bottom, juce::Colour top)
{
    const float a = top.getFloatAlpha();
    const float b = bottom.getFloatAlpha() * (1.0f - a);
    const float alpha = a + b;
    // Two fully transparent colours would make `mix` divide by zero.
    if (alpha <= 0.0f)
        return juce::Colour();
    // Colour channels are not premultiplied, so the weighted sum is divided by the resulting
    // alpha. Black at alpha 128 over opaque white gives 255 * 127 / 255 = 127.
    const auto mix = [&](juce::uint8 t, juce::uint8 u) {
        return static_cast<juce::uint8>(juce::roundToInt((t * a + u * b) / alpha));
    };
    return juce::Colour(mix(top.getRed(), bottom.getRed()), mix(top.getGreen(), bottom.getGreen()),
                        mix(top.getBlue(), bottom.getBlue()), static_cast<juce::uint8>(juce::roundToInt(alpha * 255.0f)));
}

::testing::AssertionResult colourNear(juce::Colour actual, juce::Colour expected, int tolerance)
{
    // A difference equal to the tolerance still passes.
    const auto far = [&](juce::uint8 a, juce::uint8 b) { return std::abs(int(a) - int(b)) > tolerance; };
    if (far(actual.getAlpha(), expected.getAlpha()) || far(actual.getRed(), expected.getRed()) ||
        far(actual.getGreen(), expected.getGreen()) || far(actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionFailure() << "colour " << actual.toDisplayString(true) << " is not near "
                                             << expected.toDisplayString(true);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameImage(const juce::Image& a, const juce::Image& b)
{
    // The loops index both images by the bounds of `a`, so the sizes must agree first.
    if (a.getBounds() != b.getBounds())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") " << a.getPixelAt(x, y).toDisplayString(true) << " vs "
                       << b.getPixelAt(x, y).toDisplayString(true);
    return ::testing::AssertionSuccess();
}

juce::Path RecordingIcon::getStrokePath(IconData data) const
{
    strokeCalls.push_back(data);
    return strokePath;
}

juce::Path RecordingIcon::getFillPath(IconData data) const
{
    fillCalls.push_back(data);
    return fillPath;
}
} // namespace Korvel::UI::Testing
