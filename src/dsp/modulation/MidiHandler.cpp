/*
 * Walks a host block's MIDI events once, splitting the note events into sub-blocks and queuing
 * velocities, pressure, timbre, mod wheel and pitch bend as targets on the rampers. The rampers
 * run after the last event, over the whole block, so each has its full queue when it starts.
 * isSustainOn carries over from block to block and decides whether a sustain message is a change.
 */
#include "dsp/modulation/MidiHandler.h"

#include <algorithm>
#include <cstdint>

namespace Korvel::DSP
{
namespace
{
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kController = 0xB0;
constexpr std::uint8_t kChannelPressure = 0xD0;
constexpr std::uint8_t kPitchBend = 0xE0;
constexpr std::uint8_t kModWheel = 1;
constexpr std::uint8_t kSustain = 64;
constexpr std::uint8_t kTimbre = 74;
constexpr int kBendCentre = 8192;

float toUnit(std::uint8_t byte)
{
    return static_cast<float>(byte) / 127.0f;
}

// -1 at 0, 0 at the centre, exactly +1 at 16383.
float bendFromBytes(std::uint8_t lsb, std::uint8_t msb)
{
    // Two 7-bit bytes make one 14-bit number. There are 8192 steps below the centre and 8191
    // above, hence two divisors. With lsb 0 and msb 32, 4096 - 8192 = -4096, which gives -0.5.
    const int v = msb * 128 + lsb - kBendCentre;
    return static_cast<float>(v) / static_cast<float>(v < 0 ? kBendCentre : kBendCentre - 1);
}

// The range in force at the event's sample, read within the block.
float rangeAt(const BlockParameterBase& range, std::uint64_t eventOffset, unsigned long n)
{
    // An offset past the end reads the last sample: 600 in a block of 512 reads sample 511. The
    // test on n keeps n - 1 from wrapping round when n is 0.
    const unsigned long at =
        static_cast<unsigned long>(std::min<std::uint64_t>(eventOffset, n > 0 ? n - 1 : 0));
    const float* samples = range.channelData(0);
    return samples != nullptr ? samples[at] : range.value;
}
} // namespace

MidiHandler::MidiHandler()
    : masterBendRamper(std::make_shared<MonoMidiValueRamper>()),
      modWheelRamper(std::make_shared<MonoMidiValueRamper>()),
      memberBendRamper(std::make_shared<MultiMidiValueRamper>()),
      pressureRamper(std::make_shared<MultiMidiValueRamper>()),
      timbreRamper(std::make_shared<MultiMidiValueRamper>()),
      noteOnVelocityRamper(std::make_shared<MultiMidiValueRamper>()),
      noteOffVelocityRamper(std::make_shared<MultiMidiValueRamper>())
{
    const std::shared_ptr<MidiValueRamper> all[] = {
        masterBendRamper, modWheelRamper,       memberBendRamper,     pressureRamper,
        timbreRamper,     noteOnVelocityRamper, noteOffVelocityRamper};
    for (const auto& ramper : all)
    {
        addProcessBlock(ramper);
        // The shared_ptr members own the rampers; this list is for walking them alike, whether
        // mono or multi.
        rampers.push_back(ramper.get());
    }
    for (auto* ramper : rampers)
        ramper->setRampDurationInSeconds(kRampDurationSeconds);
}

void MidiHandler::processBlock(MidiHandlerData& data, unsigned long n, Range<unsigned long>)
{
    if (data.midiEvents != nullptr)
    {
        for (auto& event : *data.midiEvents)
        {
            const std::uint8_t* bytes = event.data;
            // The high nibble is the message, the low one the channel counted from 0: 0x93 is a
            // note-on on MIDI channel 4.
            const std::uint8_t status = bytes[0] & 0xF0;
            const unsigned long channel = bytes[0] & 0x0F;
            const unsigned long offset = static_cast<unsigned long>(event.sampleOffset);
            // Worked out before the switch below updates isSustainOn, or a pedal change would
            // never be seen as one. Pedal values on the same side of 64, such as 70 and then 90,
            // do not split.
            const bool splits =
                status == kNoteOff || status == kNoteOn ||
                (status == kController && bytes[1] == kSustain && (bytes[2] >= 64) != isSustainOn);
            if (splits && data.noteEvents != nullptr)
                data.noteEvents->addEventBlock(event, event.sampleOffset);

            switch (status)
            {
            case kNoteOff:
                noteOffVelocityRamper->setTargetValue(channel, toUnit(bytes[2]), offset);
                break;
            case kNoteOn:
                noteOnVelocityRamper->setTargetValue(channel, toUnit(bytes[2]), offset);
                break;
            case kController:
                if (bytes[1] == kSustain)
                    isSustainOn = bytes[2] >= 64;
                else if (bytes[1] == kModWheel)
                    modWheelRamper->setTargetValue(toUnit(bytes[2]), offset);
                else if (bytes[1] == kTimbre)
                    timbreRamper->setTargetValue(channel, toUnit(bytes[2]), offset);
                break;
            case kChannelPressure:
                pressureRamper->setTargetValue(channel, toUnit(bytes[1]), offset);
                break;
            case kPitchBend:
            {
                // The bend is scaled to semitones before it is queued: 0.5 with a range of 48
                // becomes a target of 24.
                const float bend = bendFromBytes(bytes[1], bytes[2]);
                if (channel == 0)
                    masterBendRamper->setTargetValue(bend * rangeAt(data.masterBendRange, offset, n), offset);
                else
                    memberBendRamper->setTargetValue(channel, bend * rangeAt(data.memberBendRange, offset, n),
                                                     offset);
                break;
            }
            default:
                break; // poly pressure, program change, system messages, stray data bytes
            }
        }
    }

    BlockDataPlaceholder none;
    // Runs without events too, as ramps begun in earlier blocks must go on. The range ends at the
    // last channel, not at the count, hence the - 1.
    for (auto* ramper : rampers)
        ramper->processBlock(none, n, {0, ramper->getNumChannels() - 1});
}
} // namespace Korvel::DSP
