/*
 * Makes test signals, plays them through a plug-in instance the way a host does, and measures the
 * result. The expected output comes from a separate renderer process, which hands its samples back
 * through a temporary file. The comparison helpers take a start sample, so a caller can leave out
 * the beginning of a signal. Memory use is read from the Linux proc file system.
 */
#include "hosts/HostAudio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace Korvel::Test
{
juce::AudioBuffer<float> stereoImpulse(int length, int at)
{
    juce::AudioBuffer<float> audio(2, length);
    audio.clear();
    audio.setSample(0, at, 1.0f);
    audio.setSample(1, at, 1.0f);
    return audio;
}

juce::AudioBuffer<float> stereoNoise(int length, float amplitude, juce::int64 seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> audio(2, length);
    // One generator fills channel 0 completely before channel 1, so the channels differ, and
    // changing the length also changes what channel 1 gets.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample(c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return audio;
}

void processInBlocks(juce::AudioProcessor& instance, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // The block refers to the memory of `audio` and copies nothing, so the plug-in's output
        // lands in place. 1000 samples in blocks of 512 give blocks of 512 and 488. `blockSize`
        // must be positive, or `start` would not advance.
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                       std::min(blockSize, audio.getNumSamples() - start));
        instance.processBlock(block, midi);
        // Events the plug-in wrote into the buffer must not come back as input to the next block.
        midi.clear();
    }
}

juce::AudioBuffer<float> referenceImpulseResponse(const ParameterSettings& settings, double sampleRate,
                                                  int blockSize, int length, int impulseAt)
{
    // Deletes the file when the function returns or throws, so the samples are copied out before
    // that.
    const juce::TemporaryFile output;
    juce::StringArray command{VELTO_REFERENCE_RENDER,
                              "--rate",
                              juce::String(sampleRate),
                              "--block",
                              juce::String(blockSize),
                              "--length",
                              juce::String(length),
                              "--impulse-at",
                              juce::String(impulseAt),
                              "--out",
                              output.getFile().getFullPathName()};
    // Nine decimal places keep neighbouring float values apart near 1, where they differ by about
    // 0.00000006.
    for (const auto& [id, value] : settings)
        command.addArray({"--set", juce::String(id) + "=" + juce::String(value, 9)});

    juce::ChildProcess child;
    if (!child.start(command)) throw std::runtime_error("cannot start velto_reference_render");
    // Reads until the child's output ends, so the exit code is asked for afterwards and the text
    // is at hand for the error message.
    const auto said = child.readAllProcessOutput();
    if (child.getExitCode() != 0)
        throw std::runtime_error("velto_reference_render failed: " + said.toStdString());

    juce::MemoryBlock bytes;
    output.getFile().loadFileAsData(bytes);
    // The file is raw floats for two channels: a length of 1000 must give 2 * 4 * 1000 = 8000
    // bytes. A short or missing file stops here, before the copy below could read past its end.
    if (bytes.getSize() != 2 * sizeof(float) * static_cast<std::size_t>(length))
        throw std::runtime_error("velto_reference_render wrote " + std::to_string(bytes.getSize()) +
                                 " bytes");
    juce::AudioBuffer<float> audio(2, length);
    const auto* samples = static_cast<const float*>(bytes.getData());
    // The channels are stored one after the other, not interleaved: channel 1 starts at sample
    // `length`.
    for (int c = 0; c < 2; ++c)
        audio.copyFrom(c, 0, samples + c * length, length);
    return audio;
}

float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    constexpr float kInfinite = std::numeric_limits<float>::infinity();
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples()) return kInfinite;
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < a.getNumSamples(); ++i)
        {
            const float d = std::abs(a.getSample(c, i) - b.getSample(c, i));
            // Checked explicitly because std::max would drop a NaN and let a broken signal pass as
            // equal. Two infinities of the same sign also end here, since their difference is NaN.
            if (!std::isfinite(d)) return kInfinite;
            largest = std::max(largest, d);
        }
    return largest;
}

bool allFinite(const juce::AudioBuffer<float>& audio, int from)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = from; i < audio.getNumSamples(); ++i)
            if (!std::isfinite(audio.getSample(c, i))) return false;
    return true;
}

float peak(const juce::AudioBuffer<float>& audio, int from)
{
    float largest = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = from; i < audio.getNumSamples(); ++i)
            largest = std::max(largest, std::abs(audio.getSample(c, i)));
    return largest;
}

std::size_t residentBytes()
{
    // statm: total and resident size in pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    statm >> total >> resident;
    // 5000 resident pages of 4096 bytes give 20480000. If the file cannot be read, the result is
    // 0.
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}
} // namespace Korvel::Test
