/*
 * Gives a button control its system look at construction and keeps clicks on the inherited inner
 * button from flipping its toggle state.
 */
#include "ui/controls/SystemButtonControl.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

namespace Korvel::UI
{
SystemButtonControl::SystemButtonControl()
{
    setOpaque(false);
    skinData.kind = ButtonSkinData::systemKind;
    colour = toJuceColour(Colors::lightGrey);
    innerButton->setClickingTogglesState(false);
}
} // namespace Korvel::UI
