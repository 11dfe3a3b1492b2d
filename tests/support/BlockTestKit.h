#pragma once

#include "dsp/framework/BlockBus.h"
#include "dsp/framework/BufferPool.h"
#include "dsp/framework/MusicalContext.h"
#include "dsp/framework/ProcessBlock.h"
#include "dsp/framework/TransportState.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"
#include "support/TestParameter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Korvel::Test
{
// Audio for a test: per-channel vectors of kPoolBufferSize samples and a bus over them. Copies are
// independent: bus() always points at this object's own samples.
struct TestAudio
{
    explicit TestAudio(unsigned long channels = 2, unsigned long length = DSP::kPoolBufferSize, float value = 0.0f);

    DSP::BlockBus bus(unsigned long offset = 0);
    // A bus over channel c alone, given as the shared buffer (no per-channel buffers).
    DSP::BlockBus singleBus(unsigned long c, unsigned long offset = 0);
    float* channel(unsigned long c) { return data[c].data(); }
    void fill(float value);
    // Copies `samples` to the start of channel c.
    void set(unsigned long c, const std::vector<float>& samples);
    bool allFinite(unsigned long n) const;

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// Wires a block as the root of a test tree: gives it a pool sized exactly from the counts the tree
// declares (so borrowing beyond them shows as over-borrows), a musical context and a format.
class BlockTestKit
{
public:
    explicit BlockTestKit(std::shared_ptr<DSP::ProcessBlock> block, unsigned long channels = 2,
                          float sampleRate = 48000.0f);

    // (Re)initialises the block and applies an exact pool request. Allocates.
    void prepare(unsigned long channels, float sampleRate);
    // Runs body between the block's preProcess(n) and postProcess(n) as the core would. A template,
    // not a std::function, so that wrapping the body never allocates inside an allocation guard.
    template <typename Body>
    void runBlock(unsigned long n, Body&& body)
    {
        pool->preProcess();
        block->preProcess(n);
        body();
        block->postProcess(n);
    }
    // The same, returning how many allocations this thread made in it (pool rebuilds included).
    template <typename Body>
    std::size_t runBlockCountingAllocations(unsigned long n, Body&& body)
    {
        AllocationGuard guard;
        runBlock(n, body);
        return guard.count();
    }
    // Borrowing beyond the declared counts since the last prepare.
    unsigned long overBorrows() const;

    std::shared_ptr<DSP::ProcessBlock> block;
    std::shared_ptr<DSP::BufferPool<float>> pool;
    MusicalContext context;
    TransportState transport;
};

// One entry of the test over every block: how to make the block and process a bus in place with
// typical settings. Registered from the block's own test file with VELTO_EXTREME_INPUT_CASE.
struct ExtremeInputCase
{
    std::string name;
    std::function<std::shared_ptr<DSP::ProcessBlock>()> make;
    // Processes `bus` (in place, or into the block's own output) for n samples over all channels.
    std::function<void(DSP::ProcessBlock& block, DSP::BlockBus& bus, unsigned long n)> process;
    unsigned long channels = 2;
    float sampleRate = 48000.0f;
    float hugeLevel = 1.0e5f; // "huge" input: +100 dB
};

std::vector<ExtremeInputCase>& extremeInputCases();
int registerExtremeInputCase(ExtremeInputCase c);
} // namespace Korvel::Test

#define VELTO_EXTREME_INPUT_CONCAT2(a, b) a##b
#define VELTO_EXTREME_INPUT_CONCAT(a, b) VELTO_EXTREME_INPUT_CONCAT2(a, b)
// Usage at namespace scope: VELTO_EXTREME_INPUT_CASE({"Gain", make, process});
#define VELTO_EXTREME_INPUT_CASE(...)                                                                        \
    static const int VELTO_EXTREME_INPUT_CONCAT(veltoExtremeInputCase, __LINE__) =                            \
        ::Korvel::Test::registerExtremeInputCase(::Korvel::Test::ExtremeInputCase __VA_ARGS__)
