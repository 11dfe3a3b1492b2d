#pragma once

#include <cstdint>

namespace Korvel::DSP
{
// One MIDI event of a host block. The bytes belong to the host's MIDI buffer, so an event is valid
// only during the block it came from.
class MidiData
{
public:
    MidiData() = default;
    MidiData(const std::uint8_t* bytes, std::uint64_t offset) : data(bytes), sampleOffset(offset) {}
    virtual ~MidiData() = default;
    MidiData(const MidiData&) = default;
    MidiData& operator=(const MidiData&) = default;

    const std::uint8_t* data = nullptr; // status byte, then the data bytes
    std::uint64_t sampleOffset = 0;     // position in the host block
};
} // namespace Korvel::DSP
