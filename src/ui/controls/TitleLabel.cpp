/*
 * Sets the title font at each resize, calling JUCE's label directly so that UILabel's value font
 * is not set first.
 */
#include "ui/controls/TitleLabel.h"

#include "ui/skin/Skin.h"

namespace Korvel::UI
{
// message thread
void TitleLabel::resized()
{
    juce::Label::resized();
    if (skin != nullptr)
        setFont(skin->getTitleFont());
}
} // namespace Korvel::UI
