/*
 * Builds the redo arrow from the undo icon's path, mirrored within its own width and then moved to
 * the area, so a change to the undo shape reaches both.
 */
#include "ui/editor/RedoIcon.h"

#include "ui/editor/UndoIcon.h"

namespace Korvel::UI
{
juce::Path RedoIcon::getStrokePath(IconData data) const
{
    return createPath(data.area.getX(), data.area.getY(), data.area.getWidth(), data.area.getHeight());
}

juce::Path RedoIcon::createPath(float x, float y, float width, float height) const
{
    auto path = UndoIcon::createUntranslatedPath(width, height);
    // x becomes width - x, then the area's origin.
    path.applyTransform(juce::AffineTransform(-1.0f, 0.0f, width, 0.0f, 1.0f, 0.0f).translated(x, y));
    return path;
}
} // namespace Korvel::UI
