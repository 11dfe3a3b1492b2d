#pragma once

namespace Korvel::DSP
{
// A pooled object that knows where to go back to when its loan ends.
class SharedObject
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onReleased(unsigned long index) = 0;
    };

    virtual ~SharedObject() = default;

    Listener* listener = nullptr; // null for an object outside a pool (such as the pool's spare)
    unsigned long index = 0;      // position in the pool's list
};
} // namespace Korvel::DSP
