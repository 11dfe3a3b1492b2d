// The test over every registered block: silence, huge, random and NaN input must never crash,
// allocate, over-borrow the pool or (NaN aside) produce a non-finite sample, and a block fed NaN
// must produce finite output again once cleared.
#include "support/AllocationGuard.h"
#include "support/BlockTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
enum class Signal
{
    Silence,
    HugeDc,
    HugeAlternating,
    Random,
    NaN
};

void fillSignal(TestAudio& audio, Signal s, float huge, std::mt19937& rng)
{
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (auto& ch : audio.data)
        for (std::size_t i = 0; i < ch.size(); ++i)
        {
            switch (s)
            {
            case Signal::Silence: ch[i] = 0.0f; break;
            case Signal::HugeDc: ch[i] = huge; break;
            case Signal::HugeAlternating: ch[i] = (i % 2 == 0) ? huge : -huge; break;
            case Signal::Random: ch[i] = dist(rng); break;
            case Signal::NaN: ch[i] = (i % 3 == 0) ? std::numeric_limits<float>::quiet_NaN() : dist(rng); break;
            }
        }
}

const char* signalName(Signal s)
{
    switch (s)
    {
    case Signal::Silence: return "silence";
    case Signal::HugeDc: return "huge dc";
    case Signal::HugeAlternating: return "huge alternating";
    case Signal::Random: return "random";
    case Signal::NaN: return "NaN";
    }
    return "?";
}
} // namespace

TEST(EveryBlock, SurvivesExtremeInputWithoutAllocating)
{
    ASSERT_FALSE(extremeInputCases().empty());
    const unsigned long sizes[] = {1, 63, 64, 65, 512, DSP::kPoolBufferSize};
    for (const auto& c : extremeInputCases())
    {
        SCOPED_TRACE(c.name);
        for (Signal s : {Signal::Silence, Signal::HugeDc, Signal::HugeAlternating, Signal::Random, Signal::NaN})
        {
            SCOPED_TRACE(signalName(s));
            std::mt19937 rng(1234);
            BlockTestKit kit(c.make(), c.channels, c.sampleRate);
            TestAudio audio(c.channels);
            for (unsigned long n : sizes)
            {
                fillSignal(audio, s, c.hugeLevel, rng);
                auto bus = audio.bus();
                // Made before the guard: a lambda with this many captures does not fit std::function's
                // small buffer, and its allocation is the test's, not the block's.
                const std::function<void()> body = [&] { c.process(*kit.block, bus, n); };
                AllocationGuard guard;
                kit.runBlock(n, body);
                EXPECT_EQ(guard.count(), 0u) << "allocated with n = " << n;
                if (s != Signal::NaN)
                {
                    EXPECT_TRUE(audio.allFinite(n)) << "non-finite output with n = " << n;
                }
            }
            EXPECT_EQ(kit.overBorrows(), 0u);

            // Recovery: cleared, the block works normally again.
            kit.block->clear();
            for (int i = 0; i < 4; ++i)
            {
                fillSignal(audio, Signal::Random, 1.0f, rng);
                auto bus = audio.bus();
                kit.runBlock(512, [&] { c.process(*kit.block, bus, 512); });
            }
            EXPECT_TRUE(audio.allFinite(512)) << "no recovery after clear";
        }
    }
}
