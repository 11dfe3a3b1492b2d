// Loaded into the programs the bench scripts run under valgrind (scripts/common.sh, velto_valgrind).
// Highway's library measures its timer with rdtscp while it loads, and valgrind stops at that instruction on
// a processor that runs it without reporting it. The engine reads no Highway timer: a fixed answer changes
// nothing counted.
#include <cstdint>

namespace hwy::platform
{
std::uint64_t TimerResolution()
{
    return 1;
}
} // namespace hwy::platform
