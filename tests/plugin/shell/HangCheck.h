#pragma once

#include "plugin/ServerRequester.h"

#include <chrono>

// Wall-clock bounds in these tests only tell a hang from a call that returned; they never measure speed
// (the machines that run them are shared and often loaded).
namespace Korvel::Test
{
// A call that should return at once, on a machine under heavy load.
inline constexpr std::chrono::seconds kHangBound{30};
// A cancelled request must end before the requester's own stall time-out would have ended it anyway;
// half of that time-out still leaves a loaded machine seconds to wake the threads involved.
inline constexpr std::chrono::milliseconds kBeforeTheRequestTimesOut{ServerRequester::connectionTimeoutMs / 2};
} // namespace Korvel::Test
