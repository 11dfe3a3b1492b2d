/*
 * Points the process environment at a fresh temporary home and deletes that folder at the end; the
 * variables themselves are not restored.
 */
#include "hosts/IsolatedHome.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Korvel::Test
{
IsolatedHome::IsolatedHome()
{
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-host-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary home");
    home = pattern;
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("VELTO_UPDATE_ENDPOINT", "", 1);
}

IsolatedHome::~IsolatedHome()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(home, error);
}
} // namespace Korvel::Test
