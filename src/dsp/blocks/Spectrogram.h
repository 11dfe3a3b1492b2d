#pragma once

#include "dsp/blocks/AccelerateFFTState.h"
#include "dsp/blocks/RingBuffer.h"
#include "dsp/blocks/SpectrogramData.h"
#include "dsp/framework/Buffer.h"
#include "dsp/framework/ProcessBlockTemplate.h"

#include <atomic>
#include <memory>

namespace Korvel::DSP
{
// While an editor is shown, feeds one channel (or the sum of the channels) into a ring and, every
// `intervalMs` of audio, publishes the Hann-windowed power spectrum of the last `fftSize` samples in
// dB. The audio is left untouched.
class Spectrogram : public ProcessBlockTemplate<SpectrogramData>
{
public:
    // What a display reads, on its own thread and without a lock: the pointers never change and the
    // published magnitudes are rewritten in one pass per analysis, so a read sees at worst a mix of two
    // analyses, never a value that is not in dB.
    struct Output
    {
        const float* frequencies = nullptr; // Hz per bin; bin 0 is 0 Hz
        const float* magnitudes = nullptr;  // dB per bin; an empty bin reads the lowest float
        const unsigned long* count = nullptr;
    };

    static constexpr unsigned long kMaxSize = 4096;

    // Message thread: plans the transform. `requestedSize` is clamped to kMaxSize.
    explicit Spectrogram(unsigned long requestedSize = 8192, float intervalMs = 60.0f);
    ~Spectrogram() override;

    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    // Message thread, while the tree does not process. A new rate rebuilds window and bin frequencies
    // at the next analysis and changes the interval in samples.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Audio thread. Does nothing while no editor is shown.
    void processBlock(SpectrogramData& data, unsigned long n, Range<unsigned long> channels) override;

    // Set before processing starts (message thread); read by the audio thread.
    void setSumChannels(bool sum) { sumChannels.store(sum, std::memory_order_relaxed); }
    void setChannel(unsigned long c) { channel.store(c, std::memory_order_relaxed); }

    const Output& getOutput() const { return output; }
    unsigned long getFftSize() const { return fftSize; }
    unsigned long getBinCount() const { return binCount; }
    unsigned long getIntervalSamples() const { return ring.intervalSamples; }

private:
    void analyse(const float* ringData, unsigned long writeIndex);

    std::atomic<bool> sumChannels{false};
    std::atomic<unsigned long> channel{0};
    const unsigned long maxSize = kMaxSize;
    const unsigned long fftSize;
    const unsigned long binCount;
    RingBuffer<float> ring;
    Buffer<float> unwrapped;
    Buffer<float> binFrequencies;
    Buffer<float> power;
    Buffer<float> spectrum;
    Buffer<float> window;
    std::unique_ptr<AccelerateFFTState> fftState;
    bool windowDirty = true;
    Output output;
};
} // namespace Korvel::DSP
