#pragma once

#include "dsp/framework/BlockParameterBase.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/ValueContainer.h"

#include <cstdint>

namespace Korvel::DSP
{
class ParameterList;
class ParameterListUser;
class ParameterValue;
} // namespace Korvel::DSP

class EffectBlock;
struct ValuesGeneration;

// One parameter of the shared list that an effect reads on every call. The list reaches the effect after
// construction, so the index is turned into the parameter's value on the first read and kept: the audio
// thread never searches the list.
class EffectParameter
{
public:
    explicit EffectParameter(Korvel::Nullable<unsigned long> parameterIndex) : index(parameterIndex) {}

    // Audio thread. Points p at the value for the user's voice, read from the user's parameter buffer
    // offset, with `isSet` true. An index beyond the list throws std::out_of_range; a missing list or a
    // slot without a numeric parameter throws std::logic_error (programming errors both). Unset index:
    // p is left as it is.
    void read(const Korvel::DSP::ParameterListUser& user, Korvel::DSP::BlockParameterBase& p);
    // The same with a settled value as a buffer of itself (see ParameterValue::getValueAsBuffer).
    void readAsBuffer(const Korvel::DSP::ParameterListUser& user, Korvel::DSP::BlockParameterBase& p);
    // The same for an effect of the loop's chain, which reads every chunk of a block: within one values
    // generation and voice of the chain's (EffectBlock::getValuesGeneration) the value is the one taken at the
    // first read, moved to the chunk's offset, so the parameter is asked once a block, not once a chunk.
    void read(const EffectBlock& effect, Korvel::DSP::BlockParameterBase& p);
    void readAsBuffer(const EffectBlock& effect, Korvel::DSP::BlockParameterBase& p);

    bool isSet() const { return index.has_value(); }
    const Korvel::Nullable<unsigned long>& getIndex() const { return index; }

private:
    void resolve(const Korvel::DSP::ParameterList* list);
    void readValue(const Korvel::DSP::ParameterListUser& user, Korvel::DSP::BlockParameterBase& p, bool asBuffer,
                   const ValuesGeneration* generation);

    Korvel::Nullable<unsigned long> index;
    const Korvel::DSP::ParameterList* resolvedFor = nullptr;
    Korvel::DSP::ParameterValue* value = nullptr;
    // The value last taken, and the generation, voice and kind of read it was taken for (kept only while the
    // generation is known).
    Korvel::DSP::ValueContainer taken;
    std::uint64_t takenGeneration = 0;
    unsigned long takenVoice = 0;
    bool takenAsBuffer = false;
    bool holdsTaken = false;
};
