#pragma once

namespace Korvel::DSP
{
// One voice of a synth. Parameters are read at the voice's number; a voice that also reads the
// parameter list is a ParameterListUser.
class SynthVoice
{
public:
    SynthVoice(unsigned long number, unsigned long count) : voiceNumber(number), voicesCount(count) {}
    virtual ~SynthVoice() = default;

    unsigned long getVoiceNumber() const { return voiceNumber; }
    // How many voices its synth has.
    unsigned long getVoicesCount() const { return voicesCount; }

private:
    unsigned long voiceNumber;
    unsigned long voicesCount;
};
} // namespace Korvel::DSP
