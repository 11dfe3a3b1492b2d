// The product's processor run in-process, as the host tests' reference: an impulse on both channels at
// one sample, the rest silence, processed in blocks of one size, written as raw floats, channel after
// channel. Host parameters are set by ID to normalised values, as a host sets them.
//
//   velto_reference_render --rate 48000 --block 512 --length 24576 --impulse-at 0
//                          [--set ID=normalised]... --out FILE

#include "effect/plugin/VeltoProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A length of 0 and an empty output path are values that parse rejects, so both options have to be
// given; the other fields start at usable values.
struct Request
{
    double rate = 48000.0;
    int block = 512;
    int length = 0;
    int impulseAt = 0;
    std::vector<std::pair<std::string, float>> settings;
    std::string out;
};

// Reads the arguments in pairs of key and value. A repeated key replaces the earlier value, but
// each --set adds one more setting. A setting is split at its first '=', so "mix=0.5" becomes the
// ID "mix" and 0.5f, and a --set without '=' ends in the unknown argument branch. Text that is no
// number makes std::stod, std::stoi or std::stof throw, which main reports like the other errors.
Request parse(int argc, char** argv)
{
    Request request;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--rate")
            request.rate = std::stod(value);
        else if (key == "--block")
            request.block = std::stoi(value);
        else if (key == "--length")
            request.length = std::stoi(value);
        else if (key == "--impulse-at")
            request.impulseAt = std::stoi(value);
        else if (key == "--out")
            request.out = value;
        else if (key == "--set" && value.find('=') != std::string::npos)
            request.settings.emplace_back(value.substr(0, value.find('=')),
                                          std::stof(value.substr(value.find('=') + 1)));
        else
            throw std::invalid_argument("unknown argument " + key);
    }
    // The impulse is written without a further bounds check, so its position must lie inside the
    // buffer: with a length of 100, 99 is accepted and 100 is refused.
    if (request.block <= 0 || request.length <= 0 || request.out.empty() || request.impulseAt < 0 ||
        request.impulseAt >= request.length)
        throw std::invalid_argument("needs --block, --length, --impulse-at inside the length and --out");
    return request;
}

// Searches the processor's own list and returns a reference into it, valid as long as the
// processor lives. Parameters without an ID are passed over.
juce::AudioProcessorParameter& hostParameter(juce::AudioProcessor& processor, const std::string& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter))
            if (withId->paramID.toStdString() == id) return *parameter;
    throw std::invalid_argument("no host parameter " + id);
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        const Request request = parse(argc, argv);
        // Declared before the processor, so JUCE's message manager exists before the processor is
        // built and is shut down after it is destroyed.
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        VeltoProcessor processor;
        processor.prepareToPlay(request.rate, request.block);
        // The settings are in place before the first block is processed. An unknown ID throws
        // here, so nothing is rendered or written.
        for (const auto& [id, value] : request.settings)
            hostParameter(processor, id).setValueNotifyingHost(value);

        juce::AudioBuffer<float> audio(2, request.length);
        // A new AudioBuffer holds undefined samples, so the silence around the impulse has to be
        // written.
        audio.clear();
        audio.setSample(0, request.impulseAt, 1.0f);
        audio.setSample(1, request.impulseAt, 1.0f);
        juce::MidiBuffer midi;
        for (int start = 0; start < request.length; start += request.block)
        {
            // The block refers to the memory of audio instead of copying it, so the processor's
            // output replaces the input in place. The last block may be shorter: a length of 1000
            // in blocks of 512 gives 512 and then 488 samples.
            juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), 2, start,
                                           std::min(request.block, request.length - start));
            processor.processBlock(block, midi);
        }

        std::ofstream out(request.out, std::ios::binary);
        for (int c = 0; c < 2; ++c)
            out.write(reinterpret_cast<const char*>(audio.getReadPointer(c)),
                      static_cast<std::streamsize>(sizeof(float)) * request.length);
        // Exit code 1 means the file could not be opened or written; bad arguments and other
        // exceptions give 2.
        return out.good() ? 0 : 1;
    }
    catch (const std::exception& error)
    {
        std::cerr << "velto_reference_render: " << error.what() << std::endl;
        return 2;
    }
}
