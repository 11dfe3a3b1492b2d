/*
 * Splits the editor's area into rectangles for its parts, calculated from the given size and the
 * skin's current measures. Rows are stacked from both edges, and the main container takes the
 * height left over.
 */
#include "ui/editor/EditorFrame.h"

#include "ui/controls/ControlMargin.h"

namespace Korvel::UI
{
// message thread
EditorFrame EditorFrame::compute(int width, int height, Skin& skin, bool hasKeyboard)
{
    const int m = controlMarginUnits(skin);
    const float headerHeight = skin.getHeaderHeight();
    const int hH = static_cast<int>(headerHeight);
    const int fH = static_cast<int>(headerHeight * footerShareOfHeader);
    const int kH = hasKeyboard ? static_cast<int>(skin.getKeyboardHeight()) : 0;

    EditorFrame frame;
    frame.sizeReference = {0, 0, width, height};
    frame.background = {0, 0, width, height};
    frame.header = {0, 0, width, hH};
    // With height 600, m 8, hH 50, fH 27 and kH 70, the footer starts at 565, the strip at 495,
    // and the main container spans 50 to 495.
    frame.footer = {m, height - fH - m, width - m, fH};
    if (hasKeyboard) frame.keyboard = {0, height - fH - m - kH, width, kH};
    frame.mainContainer = {0, hH, width, height - hH - fH - m - kH};
    frame.presetBrowser = {0, hH, width, height - hH - fH - m};
    frame.controlEditorManager = frame.mainContainer;
    return frame;
}
} // namespace Korvel::UI
