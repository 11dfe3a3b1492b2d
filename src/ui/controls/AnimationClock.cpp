/*
 * Supplies the default clock: one stateless object, built on first use, that reads JUCE's
 * high-resolution millisecond counter.
 */
#include "ui/controls/AnimationClock.h"

#include <juce_core/juce_core.h>

namespace Korvel::UI
{
namespace
{
class SystemClock : public AnimationClock
{
public:
    double getMilliseconds() const override { return juce::Time::getMillisecondCounterHiRes(); }
};
} // namespace

const AnimationClock& AnimationClock::system()
{
    static const SystemClock clock;
    return clock;
}
} // namespace Korvel::UI
