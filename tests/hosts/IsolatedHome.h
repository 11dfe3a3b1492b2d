#pragma once

#include <filesystem>

namespace Korvel::Test
{
// The host's process environment for the whole run: HOME (and with it the plug-in's preset folders and
// JUCE's LV2 search path "~/.lv2") is a fresh empty folder, so nothing the user installed or saved takes
// part, and the update check is off (its endpoint variable set but empty). Children inherit it.
class IsolatedHome
{
public:
    IsolatedHome();
    ~IsolatedHome();
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

    const std::filesystem::path& path() const { return home; }

private:
    std::filesystem::path home;
};
} // namespace Korvel::Test
