#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <vector>

namespace Korvel::Test
{
// A graphics context that draws into an image like the software renderer and remembers every fill it was
// asked for (with its colour and its outline in image coordinates) and every glyph, so tests can check
// exact geometry and alpha values that anti-aliased pixels would blur.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    struct Fill
    {
        juce::Path path; // in image coordinates
        juce::Colour colour;
        juce::Rectangle<float> bounds() const { return path.getBounds(); }
    };

    struct Glyph
    {
        int number;
        juce::Font font;
        juce::Point<float> position; // of the glyph's origin on the baseline, in image coordinates
        juce::Colour colour;
    };

    explicit RecordingContext(const juce::Image& target);
    ~RecordingContext() override;

    // The fills whose colour has this alpha byte.
    std::vector<Fill> fillsWithAlpha(int alpha) const;
    // Where `text` was drawn in `font`'s glyphs with their spacing (blanks included, since they move the
    // glyphs after them); the origin of its first glyph, or nothing.
    std::optional<juce::Point<float>> findText(const juce::String& text) const;

    std::vector<Fill> fills;
    std::vector<Glyph> glyphs;

    bool isVectorDevice() const override { return false; }
    void setOrigin(juce::Point<int> o) override;
    void addTransform(const juce::AffineTransform& t) override;
    float getPhysicalPixelScaleFactor() override { return renderer->getPhysicalPixelScaleFactor(); }
    bool clipToRectangle(const juce::Rectangle<int>& r) override { return renderer->clipToRectangle(r); }
    bool clipToRectangleList(const juce::RectangleList<int>& r) override
    {
        return renderer->clipToRectangleList(r);
    }
    void excludeClipRectangle(const juce::Rectangle<int>& r) override { renderer->excludeClipRectangle(r); }
    void clipToPath(const juce::Path& p, const juce::AffineTransform& t) override
    {
        renderer->clipToPath(p, t);
    }
    void clipToImageAlpha(const juce::Image& i, const juce::AffineTransform& t) override
    {
        renderer->clipToImageAlpha(i, t);
    }
    bool clipRegionIntersects(const juce::Rectangle<int>& r) override
    {
        return renderer->clipRegionIntersects(r);
    }
    juce::Rectangle<int> getClipBounds() const override { return renderer->getClipBounds(); }
    bool isClipEmpty() const override { return renderer->isClipEmpty(); }
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer(float opacity) override { renderer->beginTransparencyLayer(opacity); }
    void endTransparencyLayer() override { renderer->endTransparencyLayer(); }
    void setFill(const juce::FillType& f) override;
    void setOpacity(float o) override;
    void setInterpolationQuality(juce::Graphics::ResamplingQuality q) override
    {
        renderer->setInterpolationQuality(q);
    }
    void fillRect(const juce::Rectangle<int>& r, bool replace) override;
    void fillRect(const juce::Rectangle<float>& r) override;
    void fillRectList(const juce::RectangleList<float>& list) override;
    void fillPath(const juce::Path& p, const juce::AffineTransform& t) override;
    void drawImage(const juce::Image& i, const juce::AffineTransform& t) override
    {
        renderer->drawImage(i, t);
    }
    void drawLine(const juce::Line<float>& line) override;
    void setFont(const juce::Font& f) override { renderer->setFont(f); }
    const juce::Font& getFont() override { return renderer->getFont(); }
    void drawGlyph(int number, const juce::AffineTransform& t) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float opacity = 1.0f;
    };

    juce::Colour currentColour() const;
    void record(juce::Path path, const juce::AffineTransform& t);

    std::unique_ptr<juce::LowLevelGraphicsSoftwareRenderer> renderer;
    State state;
    std::vector<State> saved;
};
} // namespace Korvel::Test
