#pragma once

namespace Korvel::DSP
{
// The history of one FIR channel.
class WindowState
{
public:
    virtual ~WindowState() = default;
    virtual void clear() = 0;
};
} // namespace Korvel::DSP
