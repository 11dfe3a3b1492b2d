// Not a benchmark: drives the engine through the settings and signals of bench/EngineBench.cpp and
// bench/compare-peers for bench/count-instructions, which runs it under callgrind and counts only what
// runs inside countedBlocks(). Instruction counts hold on a busy machine where times do not.
//
//   velto_count_engine default|loaded|loaded-closed noise|silence|fresh-silence|tail|hostnoise|hosttail <block size>
//                      [seconds] [from]
//
// loaded runs with an editor shown, as the engine benchmark does; loaded-closed is the same setting with no
// editor, as a host plays it without its window (jucebench).
// tail: two seconds of noise then silence, the silence counted once the echoes have had six seconds to
// die away (the part a silent input whose echoes have died costs); the counted part is `seconds` long.
// fresh-silence: silence counted from the first block after prepare, as jucebench's silence runs (the
// heads' glide to the delay time included).
// hostnoise and hosttail are jucebench's `noise` and `tail` signals (bench/HostTestSignal.h), counted whole
// from a fresh instance as jucebench times them, `seconds` long (bench/compare-peers --quick runs 8): the
// tail's first five seconds at -1 dBFS drive the output limiter. With `from` (seconds) only the blocks from
// there on are counted, the ones before played uncounted: the tail's loud part and its decay apart.
#include "EngineSettings.h"
#include "HostTestSignal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace Korvel::DSP;

namespace
{
constexpr float kRate = 48000.0f;

// The source block and the host's buffer, which the host overwrites: each block starts from the source.
struct Audio
{
    explicit Audio(unsigned long n)
        : source(2, std::vector<float>(n)), data(source), ptrs{data[0].data(), data[1].data()}
    {
    }
    void noise(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> d(-0.5f, 0.5f);
        for (auto& channel : source)
            for (auto& x : channel)
                x = d(rng);
    }
    void silence()
    {
        for (auto& channel : source)
            std::fill(channel.begin(), channel.end(), 0.0f);
    }
    void refill()
    {
        for (std::size_t c = 0; c < data.size(); ++c)
            std::copy(source[c].begin(), source[c].end(), data[c].begin());
    }
    std::vector<std::vector<float>> source;
    std::vector<std::vector<float>> data;
    float* ptrs[2];
};

void run(HeadlessHost& host, Audio& audio, unsigned long block, unsigned long blocks)
{
    for (unsigned long b = 0; b < blocks; ++b)
    {
        audio.refill();
        host.process(audio.ptrs, block);
    }
}

// Callgrind counts only this (--toggle-collect).
__attribute__((noinline)) void countedBlocks(HeadlessHost& host, Audio& audio, unsigned long block,
                                             unsigned long blocks)
{
    run(host, audio, block, blocks);
}

// The signal's blocks from `start` up to `end` (or its last whole block), each copied in from it; returns
// where it stopped.
std::size_t play(HeadlessHost& host, const std::vector<std::vector<float>>& signal, unsigned long block,
                 std::size_t start, std::size_t end)
{
    std::vector<std::vector<float>> data(2, std::vector<float>(block));
    float* ptrs[2] = {data[0].data(), data[1].data()};
    const std::size_t n = signal[0].size();
    for (; start + block <= n && start < end; start += block)
    {
        for (std::size_t c = 0; c < 2; ++c)
            std::copy(signal[c].begin() + static_cast<long>(start),
                      signal[c].begin() + static_cast<long>(start + block), data[c].begin());
        host.process(ptrs, block);
    }
    return start;
}

// The signal from the block at `start` to the end.
__attribute__((noinline)) std::size_t countedBlocks(HeadlessHost& host, const std::vector<std::vector<float>>& signal,
                                                    unsigned long block, std::size_t start)
{
    return play(host, signal, block, start, signal[0].size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr,
                     "usage: %s default|loaded|loaded-closed noise|silence|fresh-silence|tail|hostnoise|hosttail <block size> "
                     "[seconds]\n",
                     argv[0]);
        return 2;
    }
    const std::string setting = argv[1], signal = argv[2];
    const unsigned long block = std::strtoul(argv[3], nullptr, 10);
    const double seconds = argc > 4 ? std::atof(argv[4]) : 1.0;
    const double from = argc > 5 ? std::atof(argv[5]) : 0.0;
    if (block == 0 || seconds <= 0.0 || from < 0.0 || from >= seconds || (setting != "default" && setting != "loaded" && setting != "loaded-closed") ||
        (signal != "noise" && signal != "silence" && signal != "fresh-silence" && signal != "tail" &&
         signal != "hostnoise" && signal != "hosttail"))
    {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }

    VeltoDSPCore core;
    HeadlessHost host(core);
    host.prepare(kRate);
    const bool loaded = setting != "default";
    if (loaded) VeltoEngineSettings::loadFully(core, host);
    host.setEditorShown(setting == "loaded");

    if (signal == "hostnoise" || signal == "hosttail")
    {
        const auto input =
            signal == "hostnoise" ? HostTestSignal::noise(kRate, seconds) : HostTestSignal::tail(kRate, seconds);
        const std::size_t first = play(host, input, block, 0, static_cast<std::size_t>(from * kRate));
        const unsigned long skippedBefore = core.getSkippedBlocks();
        const unsigned long blocks = (countedBlocks(host, input, block, first) - first) / block;
        std::printf("%s %s %lu: %lu samples counted, %lu of %lu blocks skipped the chain\n", setting.c_str(),
                    signal.c_str(), block, blocks * block, core.getSkippedBlocks() - skippedBefore, blocks);
        return 0;
    }

    Audio audio(block);
    auto blocksOf = [block](double s) { return static_cast<unsigned long>(s * kRate) / block + 1; };
    // Past the first second, which takes over the modulation order and glides the settings in.
    if (signal == "silence" || signal == "fresh-silence")
        audio.silence();
    else
        audio.noise(7);
    if (signal != "fresh-silence") run(host, audio, block, blocksOf(signal == "tail" ? 2.0 : 1.0));
    if (signal == "tail")
    {
        audio.silence();
        run(host, audio, block, blocksOf(6.0));
    }
    // The same input block again and again, as EngineBench runs it.
    const unsigned long blocks = blocksOf(seconds);
    const unsigned long skippedBefore = core.getSkippedBlocks();
    countedBlocks(host, audio, block, blocks);
    std::printf("%s %s %lu: %lu samples counted, %lu of %lu blocks skipped the chain\n", setting.c_str(),
                signal.c_str(), block, blocks * block, core.getSkippedBlocks() - skippedBefore, blocks);
    return 0;
}
