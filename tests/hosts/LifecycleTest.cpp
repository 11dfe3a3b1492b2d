#include "hosts/FormatTest.h"
#include "hosts/HostAudio.h"

#include <algorithm>
#include <chrono>

using namespace Korvel::Test;

namespace
{
// One host session of an instance: created, prepared, a few blocks of noise, released, destroyed.
void session(const PluginLoader& loader)
{
    auto instance = loader.instantiate(48000.0, 512);
    instance->prepareToPlay(48000.0, 512);
    auto audio = stereoNoise(4 * 512, 0.5f, 3);
    processInBlocks(*instance, audio, 512);
    instance->releaseResources();
}
} // namespace

class HostedLifecycle : public FormatTest
{
};

// 100 instances in a row, none of them hanging (the update check is off, so nothing waits for the
// network), and the process does not grow with them: a leak of even a small part of an instance each
// time would show. The bound is only a hang check; how fast instances come is velto_bench_hosted's.
TEST_P(HostedLifecycle, HundredInstancesComeAndGoWithoutHangingOrLeaking)
{
    // The first few sessions fill the allocator's and the libraries' caches.
    for (int i = 0; i < 10; ++i)
        session(loader());
    const std::size_t before = residentBytes();

    // What one live instance holds, to size the bound.
    std::size_t footprint = 0;
    {
        auto instance = loader().instantiate(48000.0, 512);
        instance->prepareToPlay(48000.0, 512);
        footprint = residentBytes() - std::min(residentBytes(), before);
    }

    auto slowest = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 100; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        session(loader());
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    const std::size_t after = residentBytes();
    const std::size_t growth = after - std::min(after, before);
    RecordProperty("footprintBytes", static_cast<int>(footprint));
    RecordProperty("growthBytes", static_cast<int>(growth));
    EXPECT_LT(slowest, std::chrono::seconds(30));
    EXPECT_LT(growth, footprint / 2) << "one instance holds " << footprint << " bytes";
}

VELTO_FOR_EVERY_FORMAT(HostedLifecycle);
