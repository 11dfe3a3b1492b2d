/*
 * Turns running audio into dB levels per frequency bin, with the work split between two threads.
 * The audio thread writes one channel, or the sum, into a ring whose callback copies the ring into
 * a window slot and publishes it. The reading thread takes the newest slot, multiplies it by the
 * Hann window, transforms it and fills the array the output points to. No analysis succeeds until
 * onUIAppeared has stored the transform.
 */
#include "dsp/blocks/Spectrogram.h"

#include "dsp/framework/WorkBuf.h"
#include "dsp/vector/Vec.h"

#include <algorithm>
#include <limits>

namespace Korvel::DSP
{
namespace
{
// Added to every published level, as the displays expect.
constexpr float kDisplayOffsetDb = 1.42f;
} // namespace

// fftSize is declared before binCount and ring, so it is set when they read it. The default
// request of 8192 becomes 4096 samples and 2048 bins.
Spectrogram::Spectrogram(unsigned long requestedSize, float intervalMs)
    : fftSize(std::min(requestedSize, kMaxSize)), binCount(fftSize / 2), ring(fftSize, intervalMs),
      binFrequencies(kMaxSize / 2), power(kMaxSize / 2), spectrum(kMaxSize / 2)
{
    for (auto& w : windows)
        w.allocate(fftSize);
    ring.callback = [this](float* data, unsigned long writeIndex, unsigned long, unsigned long, unsigned long)
    { handOver(data, writeIndex); };
    output.frequencies = binFrequencies.data;
    output.magnitudes = spectrum.data;
    output.count = &binCount;
    output.source = this;
}

Spectrogram::~Spectrogram() = default;

void Spectrogram::onUIAppeared()
{
    // Making these again would free a transform the reading thread may be using.
    if (ownedFft != nullptr) return;
    window.allocate(fftSize);
    Vec::hannWindow(window.data, fftSize, true);
    ownedFft = std::make_unique<RealFft>(fftSize);
    // Stored last, with release, so a reader that loads the pointer also sees the finished window
    // table.
    fft.store(ownedFft.get(), std::memory_order_release);
}

void Spectrogram::init(unsigned long channels, float rate)
{
    ProcessBlock::init(channels, rate);
    ring.setSampleRate(rate);
}

void Spectrogram::processBlock(SpectrogramData& data, unsigned long n, Range<unsigned long> channels)
{
    if (!hasUI.load(std::memory_order_relaxed)) return;
    if (!sumChannels.load(std::memory_order_relaxed))
    {
        ring.write(data.bus.channelData(channel.load(std::memory_order_relaxed)), n);
        return;
    }
    WorkBuf<float> sum(this);
    bool first = true;
    for (unsigned long c : channels)
    {
        const float* x = data.bus.channelData(c);
        if (first)
            Vec::copy(x, sum.data(), n);
        else
            Vec::add(sum.data(), x, sum.data(), n);
        first = false;
    }
    if (first) return; // an empty range brings no audio
    ring.write(sum.data(), n);
}

void Spectrogram::handOver(const float* ringData, unsigned long writeIndex)
{
    const unsigned long size = fftSize;
    const unsigned slot = latest.writeSlot();
    float* w = windows[slot].data;
    // writeIndex marks the oldest sample. With size 4096 and writeIndex 1000, samples 1000 to 4095
    // go first and 0 to 999 follow at 3096.
    Vec::copy(ringData + writeIndex, w, size - writeIndex);
    Vec::copy(ringData, w + (size - writeIndex), writeIndex);
    windowRates[slot] = sampleRate;
    latest.publish();
}

bool Spectrogram::analyseNewest()
{
    RealFft* const transform = fft.load(std::memory_order_acquire);
    // Before an editor first showed there is no transform (and no window was handed over either).
    if (transform == nullptr || !latest.take()) return false;
    const unsigned slot = latest.readSlot();
    const unsigned long size = fftSize;

    // At 48000 Hz and size 4096 the bins lie 11.71875 Hz apart.
    if (windowRates[slot] != analysedRate)
    {
        analysedRate = windowRates[slot];
        Vec::ramp(binFrequencies.data, 0.0f, analysedRate / static_cast<float>(size), binCount);
    }

    Vec::multiply(windows[slot].data, window.data, transform->input(), size);
    transform->forward();

    float* p = power.data;
    Vec::squaredMagnitudes(transform->real(), transform->imag(), p, binCount);
    const float half = static_cast<float>(binCount);
    Vec::scale(p, 1.0f / (half * half), p, binCount);
    Vec::log10(p, p, binCount);
    Vec::scale(p, 10.0f, p, binCount);
    // log10 of an empty bin is minus infinity; the clip makes it the lowest finite float, which
    // the small offset leaves unchanged.
    Vec::clip(p, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(), p, binCount);
    // The only write to the published array, in one pass.
    Vec::offset(p, kDisplayOffsetDb, spectrum.data, binCount);
    return true;
}
} // namespace Korvel::DSP
