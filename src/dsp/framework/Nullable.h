#pragma once

#include <optional>

namespace Korvel
{
// An optional value, used for indices of parameters, buses, choices and modulation sources:
// unset means "none".
template <typename T>
using Nullable = std::optional<T>;
} // namespace Korvel
