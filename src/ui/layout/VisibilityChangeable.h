#pragma once

#include "dsp/framework/ParameterConditionSet.h"

#include <utility>

namespace Korvel::UI
{
template <typename T> class VisibilityChangeable
{
public:
    virtual ~VisibilityChangeable() = default;
    // Declared, so that the virtual destructor does not turn a container's moves into copies.
    VisibilityChangeable() = default;
    VisibilityChangeable(const VisibilityChangeable&) = default;
    VisibilityChangeable(VisibilityChangeable&&) noexcept = default;
    VisibilityChangeable& operator=(const VisibilityChangeable&) = default;
    VisibilityChangeable& operator=(VisibilityChangeable&&) noexcept = default;

    // The one condition becomes the whole activation set, in use. Called on a temporary, the result is
    // moved out of it rather than copied.
    T withActivationCondition(ParameterCondition condition) &
    {
        setActivationCondition(std::move(condition));
        return static_cast<T&>(*this);
    }
    T withActivationCondition(ParameterCondition condition) &&
    {
        setActivationCondition(std::move(condition));
        return std::move(static_cast<T&>(*this));
    }

    ParameterConditionSet activationConditions;
    ParameterConditionSet visibilityConditions;

private:
    void setActivationCondition(ParameterCondition condition)
    {
        activationConditions = ParameterConditionSet{};
        activationConditions.conditions.push_back(std::move(condition));
        activationConditions.operation = ParameterConditionSet::And;
        activationConditions.isUsed = true;
    }
};
} // namespace Korvel::UI
