#pragma once

namespace Korvel::DSP
{
class SynthVoice;

// What a synth engine plays: a fixed set of voices. A synth that reads the parameter list is also a
// ParameterListUser.
class Synth
{
public:
    virtual ~Synth() = default;

    // Any thread; the set does not change once the synth is built.
    virtual unsigned long getNumVoices() const = 0;
    virtual SynthVoice* getVoice(unsigned long index) const = 0;
};
} // namespace Korvel::DSP
