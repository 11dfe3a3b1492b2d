#pragma once

#include "dsp/framework/ParameterConditionSet.h"

namespace Korvel::UI
{
template <typename T> class VisibilityChangeable
{
public:
    virtual ~VisibilityChangeable() = default;

    // The one condition becomes the whole activation set, in use.
    T withActivationCondition(ParameterCondition condition)
    {
        activationConditions = ParameterConditionSet{};
        activationConditions.conditions.push_back(std::move(condition));
        activationConditions.operation = ParameterConditionSet::And;
        activationConditions.isUsed = true;
        return static_cast<T&>(*this);
    }

    ParameterConditionSet activationConditions;
    ParameterConditionSet visibilityConditions;
};
} // namespace Korvel::UI
