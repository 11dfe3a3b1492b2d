#pragma once

#include "dsp/framework/ProcessBlockTemplate.h"
#include "dsp/framework/SynthEngineData.h"

namespace Korvel::DSP
{
class Synth;
class SynthVoice;

// A block that plays a synth into its bus. It tells its listener (the core) when the synth is set up,
// when voices start and stop and before each voice runs, so that the modulation follows the voices.
class SynthEngine : public ProcessBlockTemplate<SynthEngineData>
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Message thread, while the tree does not process: the synth and its voices are built.
        virtual void synthInit(Synth* synth) = 0;
        // Audio thread.
        virtual void synthVoiceNoteOn(SynthVoice* voice) = 0;
        virtual void synthVoiceNoteOff(SynthVoice* voice) = 0;
        // Audio thread, before `voice` renders n samples of the current sub-block.
        virtual void synthVoiceWillProcess(SynthVoice* voice, unsigned long n) = 0;
        // Audio thread, in a sub-block in which no voice plays.
        virtual void synthWillProcessWithNoVoice(unsigned long n) = 0;
    };

    // Set and cleared by the listener.
    Listener* listener = nullptr;
};
} // namespace Korvel::DSP
