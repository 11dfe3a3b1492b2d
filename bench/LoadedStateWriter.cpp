// Writes the plug-in state of one of the engine's measured settings, as the processor's
// getStateInformation would hand it to a host: bench/compare-peers passes it to jucebench's
// --inner-state, since the effect order is no host parameter. Usage: velto_write_state default|loaded FILE
#include "EngineSettings.h"
#include "plugin/model/PluginState.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const std::string setting = argc == 3 ? argv[1] : "";
    if (setting != "default" && setting != "loaded")
    {
        std::fprintf(stderr, "usage: %s default|loaded FILE\n", argv[0]);
        return 2;
    }
    VeltoDSPCore core;
    Korvel::DSP::HeadlessHost host{core};
    host.prepare(48000.0f);
    if (setting == "loaded") VeltoEngineSettings::loadFully(core, host);

    const auto bytes = Korvel::DSP::PluginState::save(*core.getPresetManager());
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
