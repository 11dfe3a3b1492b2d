#pragma once

#include "dsp/blocks/LatestSlot.h"
#include "dsp/blocks/RingBuffer.h"
#include "dsp/blocks/SpectrogramData.h"
#include "dsp/framework/Buffer.h"
#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/vector/RealFft.h"

#include <atomic>
#include <memory>

namespace Korvel::DSP
{
// While an editor is shown, feeds one channel (or the sum of the channels) into a ring and, every
// `intervalMs` of audio, hands the last `fftSize` samples to the display. The display's thread turns
// the newest of them into the Hann-windowed power spectrum in dB when it reads: the audio thread only
// copies samples, and a window no display frame reads is never analysed. The audio is left untouched.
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
        // The spectrogram that fills the arrays when they are read; null for arrays that are just there.
        Spectrogram* source = nullptr;

        // The display's thread (message), before reading the arrays: analyses the newest window the
        // audio thread finished, if it came since the last call.
        void update() const
        {
            if (source != nullptr) source->analyseNewest();
        }
    };

    static constexpr unsigned long kMaxSize = 4096;

    // Message thread: allocates the windows. `requestedSize` is clamped to kMaxSize. The transform and
    // its window are made when an editor first shows (onUIAppeared): an instance no editor ever shows
    // plans no transform.
    explicit Spectrogram(unsigned long requestedSize = 8192, float intervalMs = 60.0f);
    ~Spectrogram() override;

    WorkBufCount requiredWorkBufCount() const override { return {1, 0}; }
    // Message thread, while the tree does not process. A new rate changes the interval in samples and,
    // from the first window at that rate, the bin frequencies.
    void init(unsigned long channels, float rate) override;
    bool shouldOnlyProcessOncePerBlock() const override { return true; }
    // Message thread: makes the transform and its window, once.
    void onUIAppeared() override;
    // Audio thread. Does nothing while no editor is shown.
    void processBlock(SpectrogramData& data, unsigned long n, Range<unsigned long> channels) override;

    // The display's thread, one at a time (Output::update): analyses the newest finished window into
    // the published arrays, if one came since the last call; returns whether it did. Allocates nothing.
    bool analyseNewest();

    // Set before processing starts (message thread); read by the audio thread.
    void setSumChannels(bool sum) { sumChannels.store(sum, std::memory_order_relaxed); }
    void setChannel(unsigned long c) { channel.store(c, std::memory_order_relaxed); }

    const Output& getOutput() const { return output; }
    unsigned long getFftSize() const { return fftSize; }
    unsigned long getBinCount() const { return binCount; }
    unsigned long getIntervalSamples() const { return ring.intervalSamples; }

private:
    // Audio thread: the ring's last fftSize samples, oldest first, become the newest window.
    void handOver(const float* ringData, unsigned long writeIndex);

    std::atomic<bool> sumChannels{false};
    std::atomic<unsigned long> channel{0};
    const unsigned long maxSize = kMaxSize;
    const unsigned long fftSize;
    const unsigned long binCount;
    RingBuffer<float> ring;
    // The windows handed from the audio thread to the display's, with the rate each was taken at.
    Buffer<float> windows[LatestSlot::kSlots];
    float windowRates[LatestSlot::kSlots] = {};
    LatestSlot latest;
    // The display's thread only, from here on.
    float analysedRate = 0.0f;
    Buffer<float> binFrequencies;
    Buffer<float> power;
    Buffer<float> spectrum;
    Buffer<float> window;
    // Made on the message thread, then published: the display's thread analyses only once it is there.
    std::unique_ptr<RealFft> ownedFft;
    std::atomic<RealFft*> fft{nullptr};
    Output output;
};
} // namespace Korvel::DSP
