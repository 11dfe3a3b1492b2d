/*
 * Builds a five-dot die face as one path, handed out as the fill while the stroke stays empty.
 */
#include "ui/editor/DiceIcon.h"

namespace Korvel::UI
{
juce::Path DiceIcon::getStrokePath(IconData) const
{
    return {};
}

juce::Path DiceIcon::getFillPath(IconData data) const
{
    return createPath(data.area.getX(), data.area.getY(), data.area.getWidth(), data.area.getHeight());
}

juce::Path DiceIcon::createPath(float x, float y, float width, float height) const
{
    // Both lengths follow the height alone, so a wide area keeps the pattern square and centred:
    // height 20 gives diameter 7 and offset 8.25.
    const auto diameter = 0.35f * height;
    const auto offset = (height - 0.5f * diameter) / 2.0f;
    const auto cx = x + width / 2.0f;
    const auto cy = y + height / 2.0f;

    juce::Path path;
    for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, {-offset, -offset}, {-offset, offset}, {offset, -offset},
                                {offset, offset}})
        path.addEllipse(cx + dx - diameter / 2.0f, cy + dy - diameter / 2.0f, diameter, diameter);
    return path;
}
} // namespace Korvel::UI
