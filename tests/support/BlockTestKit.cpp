/*
 * Supplies sample storage for tests and drives one processing block as the root of a tree. The
 * kit's constructor hands the block its context and pool, then prepare() initialises it, asks for
 * its buffer counts and sizes the pool from them. The extreme-input cases live in a separate list
 * that grows as test files register theirs.
 */
#include "support/BlockTestKit.h"

#include <algorithm>
#include <cmath>

namespace Korvel::Test
{
TestAudio::TestAudio(unsigned long channels, unsigned long length, float value)
    : data(channels, std::vector<float>(length, value))
{
    for (auto& c : data)
        pointers.push_back(c.data());
}

DSP::BlockBus TestAudio::bus(unsigned long offset)
{
    // Refreshed here so that a copied TestAudio never points at the samples of its original.
    for (std::size_t c = 0; c < data.size(); ++c)
        pointers[c] = data[c].data();
    DSP::BlockBus b;
    b.channelBuffers = pointers.data();
    b.offset = offset;
    return b;
}

DSP::BlockBus TestAudio::singleBus(unsigned long c, unsigned long offset)
{
    DSP::BlockBus b;
    b.buffer = data.at(c).data();
    b.offset = offset;
    return b;
}

void TestAudio::set(unsigned long c, const std::vector<float>& samples)
{
    auto& ch = data.at(c);
    // A shorter input leaves the rest of the channel as it was; a longer one is cut at the
    // channel's length.
    std::copy_n(samples.begin(), std::min(samples.size(), ch.size()), ch.begin());
}

void TestAudio::fill(float value)
{
    for (auto& c : data)
        std::fill(c.begin(), c.end(), value);
}

bool TestAudio::allFinite(unsigned long n) const
{
    for (const auto& c : data)
        for (unsigned long i = 0; i < n && i < c.size(); ++i)
            if (!std::isfinite(c[i]))
                return false;
    return true;
}

BlockTestKit::BlockTestKit(std::shared_ptr<DSP::ProcessBlock> b, unsigned long channels, float sampleRate)
    : block(std::move(b)), pool(std::make_shared<DSP::BufferPool<float>>())
{
    block->initContext(&context, &transport);
    block->setBufferPool(pool);
    prepare(channels, sampleRate);
}

void BlockTestKit::prepare(unsigned long channels, float sampleRate)
{
    block->init(channels, sampleRate);
    const auto need = block->getTotalWorkBufCountNeeded();
    pool->request(need.first, need.second, channels);
    // Run here so that the rebuild caused by the request happens now, not inside the first block
    // measured by an allocation guard.
    pool->preProcess();
    pool->singles.overBorrows = 0;
    pool->arrays.overBorrows = 0;
}

unsigned long BlockTestKit::overBorrows() const
{
    return pool->singles.overBorrows + pool->arrays.overBorrows;
}

std::vector<ExtremeInputCase>& extremeInputCases()
{
    // Constructed on first call, so cases registered by static initialisers of other files find a
    // live list whatever order those run in.
    static std::vector<ExtremeInputCase> cases;
    return cases;
}

int registerExtremeInputCase(ExtremeInputCase c)
{
    extremeInputCases().push_back(std::move(c));
    return static_cast<int>(extremeInputCases().size());
}
} // namespace Korvel::Test
