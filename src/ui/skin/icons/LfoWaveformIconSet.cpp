/*
 * Fills the inherited list with one icon per LFO shape. The position in the list is the choice
 * index, so reordering the entries would show the wrong glyph for a choice.
 */
#include "ui/skin/icons/LfoWaveformIconSet.h"

#include "ui/skin/icons/InvertedSawWaveIcon.h"
#include "ui/skin/icons/RandomWaveIcon.h"
#include "ui/skin/icons/SawWaveIcon.h"
#include "ui/skin/icons/SineWaveIcon.h"
#include "ui/skin/icons/SquareWaveIcon.h"
#include "ui/skin/icons/TriWaveIcon.h"

namespace Korvel::UI
{
LfoWaveformIconSet::LfoWaveformIconSet()
{
    icons = {std::make_shared<SineWaveIcon>(),   std::make_shared<TriWaveIcon>(),
             std::make_shared<SawWaveIcon>(),    std::make_shared<InvertedSawWaveIcon>(),
             std::make_shared<SquareWaveIcon>(), std::make_shared<RandomWaveIcon>()};
}
} // namespace Korvel::UI
