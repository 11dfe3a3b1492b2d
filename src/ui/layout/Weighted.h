#pragma once

#include "ui/layout/WeightedChild.h"

namespace Korvel::UI
{
template <typename T> class Weighted : public WeightedChild
{
public:
    virtual ~Weighted() = default;
};
} // namespace Korvel::UI
