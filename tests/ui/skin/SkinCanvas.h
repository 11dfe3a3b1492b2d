#pragma once

#include "ui/skin/DefaultSkin.h"
#include "ui/skin/SizeReferenceComponent.h"
#include "ui/skin/icons/Icon.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Korvel::UI::Testing
{
// A default skin drawing into a transparent software image. `unit` is one unit of the editor (its height
// / 360) in the image's pixels; `pixelScale` only changes how that is reached: an editor 1/p as high,
// drawn at pixel scale p.
class SkinCanvas
{
public:
    SkinCanvas(int width, int height, float unit = 2.0f, float pixelScale = 1.0f);
    ~SkinCanvas();

    juce::Graphics& graphics() { return *context; }
    DefaultSkin& skin() { return *defaultSkin; }
    juce::Colour at(int x, int y) const { return image.getPixelAt(x, y); }
    const juce::Image& pixels() const { return image; }
    bool isUntouched() const;

private:
    SizeReferenceComponent sizes;
    std::unique_ptr<DefaultSkin> defaultSkin;
    juce::Image image;
    std::unique_ptr<juce::Graphics> context;
};

// The colour `top` (with its own alpha) composited over `bottom`, as the renderer blends them.
juce::Colour over(juce::Colour bottom, juce::Colour top);
// Each channel, alpha included, within `tolerance` of the expected colour.
::testing::AssertionResult colourNear(juce::Colour actual, juce::Colour expected, int tolerance = 2);
// Identical pixels, for images drawn two ways that must agree.
::testing::AssertionResult sameImage(const juce::Image& a, const juce::Image& b);

// An icon that remembers the areas and amounts it was asked for and returns the paths it was given.
class RecordingIcon : public Icon
{
public:
    juce::Path getStrokePath(IconData data) const override;
    juce::Path getFillPath(IconData data) const override;

    mutable std::vector<IconData> strokeCalls;
    mutable std::vector<IconData> fillCalls;
    juce::Path strokePath;
    juce::Path fillPath;
};
} // namespace Korvel::UI::Testing
