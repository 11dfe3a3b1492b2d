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

    // Two rounds of 50: a leak grows the process in both, while a one-off step (the allocator opening an
    // arena for a thread that a loaded machine happened to schedule apart) shows in one round only.
    auto slowest = std::chrono::steady_clock::duration::zero();
    std::size_t growth[2] = {};
    for (auto& roundGrowth : growth)
    {
        const std::size_t start = residentBytes();
        for (int i = 0; i < 50; ++i)
        {
            const auto begun = std::chrono::steady_clock::now();
            session(loader());
            slowest = std::max(slowest, std::chrono::steady_clock::now() - begun);
        }
        const std::size_t end = residentBytes();
        roundGrowth = end - std::min(end, start);
    }
    const std::size_t leastGrowth = std::min(growth[0], growth[1]);
    RecordProperty("footprintBytes", static_cast<int>(footprint));
    RecordProperty("growthBytes", static_cast<int>(leastGrowth));
    EXPECT_LT(slowest, std::chrono::seconds(30));
    EXPECT_LT(leastGrowth, footprint / 4)
        << "one instance holds " << footprint << " bytes; the rounds grew " << growth[0] << " and " << growth[1];
}

VELTO_FOR_EVERY_FORMAT(HostedLifecycle);
