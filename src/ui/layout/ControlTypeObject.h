#pragma once

namespace Korvel::UI
{
// The dynamic type of a tag tells the control factory which control to build for a container.
class ControlTypeObject
{
public:
    virtual ~ControlTypeObject() = default;
};
} // namespace Korvel::UI
