/*
 * Records what is drawn through it, as paths with colours and glyphs with positions, and passes
 * each of these calls on to a software renderer so that the image is drawn too. It keeps its own
 * copy of the transform, fill and opacity, saved and restored in step with the renderer's.
 * Recorded geometry goes through that transform, so fills and glyphs drawn under different origins
 * can be compared in one coordinate space.
 */
#include "RecordingContext.h"

#include <cmath>

namespace Korvel::Test
{
RecordingContext::RecordingContext(const juce::Image& target)
    : renderer(std::make_unique<juce::LowLevelGraphicsSoftwareRenderer>(target))
{
}

RecordingContext::~RecordingContext() = default;

void RecordingContext::setOrigin(juce::Point<int> o)
{
    // The new offset applies before the transform already in force: under a scale of 2, an origin
    // of 10 moves drawing by 20.
    state.transform = juce::AffineTransform::translation(o.toFloat()).followedBy(state.transform);
    renderer->setOrigin(o);
}

void RecordingContext::addTransform(const juce::AffineTransform& t)
{
    state.transform = t.followedBy(state.transform);
    renderer->addTransform(t);
}

void RecordingContext::saveState()
{
    saved.push_back(state);
    renderer->saveState();
}

void RecordingContext::restoreState()
{
    // Calling back() on an empty vector is undefined, so an unmatched restore leaves the recorded
    // state as it is.
    if (!saved.empty())
    {
        state = saved.back();
        saved.pop_back();
    }
    renderer->restoreState();
}

void RecordingContext::setFill(const juce::FillType& f)
{
    state.fill = f;
    renderer->setFill(f);
}

void RecordingContext::setOpacity(float o)
{
    state.opacity = o;
    renderer->setOpacity(o);
}

juce::Colour RecordingContext::currentColour() const
{
    // A colour fill's opacity is its colour's own alpha.
    return state.fill.colour.withMultipliedAlpha(state.opacity);
}

void RecordingContext::record(juce::Path path, const juce::AffineTransform& t)
{
    path.applyTransform(t.followedBy(state.transform));
    fills.push_back({std::move(path), currentColour()});
}

void RecordingContext::fillRect(const juce::Rectangle<int>& r, bool replace)
{
    juce::Path p;
    p.addRectangle(r.toFloat());
    record(p, {});
    renderer->fillRect(r, replace);
}

void RecordingContext::fillRect(const juce::Rectangle<float>& r)
{
    juce::Path p;
    p.addRectangle(r);
    record(p, {});
    renderer->fillRect(r);
}

void RecordingContext::fillRectList(const juce::RectangleList<float>& list)
{
    // One fill per rectangle, so each can be found by its own bounds.
    for (const auto& r : list)
    {
        juce::Path p;
        p.addRectangle(r);
        record(p, {});
    }
    renderer->fillRectList(list);
}

void RecordingContext::fillPath(const juce::Path& p, const juce::AffineTransform& t)
{
    record(p, t);
    renderer->fillPath(p, t);
}

void RecordingContext::drawLine(const juce::Line<float>& line)
{
    juce::Path p;
    // A bare line encloses no area, so it is recorded as a strip one unit thick.
    p.addLineSegment(line, 1.0f);
    record(p, {});
    renderer->drawLine(line);
}

void RecordingContext::drawGlyph(int number, const juce::AffineTransform& t)
{
    const auto origin = juce::Point<float>().transformedBy(t.followedBy(state.transform));
    // The font isn't tracked here, so it is read from the renderer.
    glyphs.push_back({number, renderer->getFont(), origin, currentColour()});
    renderer->drawGlyph(number, t);
}

std::vector<RecordingContext::Fill> RecordingContext::fillsWithAlpha(int alpha) const
{
    std::vector<Fill> found;
    for (const auto& f : fills)
        if (f.colour.getAlpha() == alpha) found.push_back(f);
    return found;
}

// Tries each glyph as the start of the text and returns the position of the first match, or
// nothing. A match may begin inside a longer label.
std::optional<juce::Point<float>> RecordingContext::findText(const juce::String& text) const
{
    for (std::size_t start = 0; start < glyphs.size(); ++start)
    {
        // The glyphs the text takes in this font and their offsets; blanks are never drawn.
        juce::Array<int> numbers;
        juce::Array<float> offsets;
        glyphs[start].font.getGlyphPositions(text, numbers, offsets);
        std::vector<std::pair<int, float>> expected;
        for (int i = 0; i < numbers.size() && i < text.length(); ++i)
            if (!juce::CharacterFunctions::isWhitespace(text[i]))
                expected.emplace_back(numbers[i], offsets[i] - offsets[0]);
        if (expected.empty() || start + expected.size() > glyphs.size()) continue;

        bool matches = true;
        for (std::size_t i = 0; i < expected.size() && matches; ++i)
        {
            const auto& g = glyphs[start + i];
            const float dx = g.position.x - glyphs[start].position.x;
            // Spacing may differ by under a quarter unit, but the baseline has to be identical.
            matches = g.number == expected[i].first && std::abs(dx - expected[i].second) < 0.25f &&
                      g.position.y == glyphs[start].position.y;
        }
        if (matches) return glyphs[start].position;
    }
    return std::nullopt;
}
} // namespace Korvel::Test
