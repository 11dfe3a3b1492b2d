#pragma once

namespace Korvel::UI
{
// Where the animations read the time. The editor runs on the system's clock; tests step one of their own.
class AnimationClock
{
public:
    virtual ~AnimationClock() = default;

    // Message thread. Milliseconds from any fixed origin, never going back.
    virtual double getMilliseconds() const = 0;

    // The system's high-resolution counter; lives as long as the program.
    static const AnimationClock& system();
};
} // namespace Korvel::UI
