#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Korvel::Test
{
// A host parameter of the product by its ID, and the normalised value a host gives it.
using ParameterSettings = std::vector<std::pair<std::string, float>>;

// Stereo silence of `length` samples with 1 on both channels at sample `at`.
juce::AudioBuffer<float> stereoImpulse(int length, int at);
// Stereo uniform noise in [-amplitude, amplitude], different per channel, the same for the same seed.
juce::AudioBuffer<float> stereoNoise(int length, float amplitude, juce::int64 seed);

// The host's audio callback over `audio` in place, in blocks of `blockSize` (the last may be shorter),
// as a host whose buffer is both input and output.
void processInBlocks(juce::AudioProcessor& instance, juce::AudioBuffer<float>& audio, int blockSize);

// What the product's processor, run in-process by velto_reference_render, plays for stereoImpulse(length,
// impulseAt) in blocks of `blockSize` after the settings. Throws std::runtime_error when it fails.
juce::AudioBuffer<float> referenceImpulseResponse(const ParameterSettings& settings, double sampleRate,
                                                  int blockSize, int length, int impulseAt);

// The largest |a - b| over all channels from sample `from` on; infinity when the sizes differ or a
// sample of either is not finite.
float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0);
// Whether every sample from `from` on is finite.
bool allFinite(const juce::AudioBuffer<float>& audio, int from = 0);
float peak(const juce::AudioBuffer<float>& audio, int from = 0);

// This process's resident memory in bytes.
std::size_t residentBytes();
} // namespace Korvel::Test
