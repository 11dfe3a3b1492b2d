#pragma once

#include <cstddef>

namespace Korvel::DSP
{
// The code and constant tables the audio thread runs, read once from the message thread, a byte a page.
// Where the system maps a page on its first use (and, under a hypervisor's shadow paging, builds its own
// entry for it on the first access from user space), the first blocks after a preparation otherwise paid
// for every page of code and tables they ran into: a few hundred microseconds for the process's first
// block, a few times a steady one's. What is read: the read-only segments of the module holding this
// library and of the maths library's module.
class ResidentCode
{
public:
    // Message thread. The first call in a process reads the pages and returns how many; later calls
    // return 0 at once.
    static std::size_t readOnce();

    // Message thread. Reads every page of the read-only segments of the module that holds `address`;
    // returns how many pages were read (0 where the module is not found or the system has no such list).
    static std::size_t readModuleOf(const void* address);
};
} // namespace Korvel::DSP
