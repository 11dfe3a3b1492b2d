#include "ui/browser/DialogBackground.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

namespace Korvel::UI
{
// message thread
void DialogBackground::paint(juce::Graphics& g)
{
    g.fillAll(toJuceColour(Colors::background).withAlpha(static_cast<juce::uint8>(0x80)));
}
} // namespace Korvel::UI
