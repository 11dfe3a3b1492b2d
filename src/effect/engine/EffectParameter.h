#pragma once

#include "dsp/framework/BlockParameterBase.h"
#include "dsp/framework/ContinuousParameterValue.h"
#include "dsp/framework/Nullable.h"
#include "dsp/framework/ParameterListUser.h"
#include "dsp/framework/ValueContainer.h"
#include "effect/engine/EffectBlock.h"
#include "effect/engine/ValuesGeneration.h"

#include <cstdint>

namespace Korvel::DSP
{
class ParameterList;
class ParameterValue;
} // namespace Korvel::DSP

// One parameter of the shared list that an effect (or the core) reads on every call. The list reaches the
// effect after construction, so the index is turned into the parameter's value on the first read and kept
// (with the value as its ramped kind, as most are: read inline, without a virtual call): the audio thread
// never searches the list.
class EffectParameter
{
public:
    explicit EffectParameter(Korvel::Nullable<unsigned long> parameterIndex) : index(parameterIndex) {}

    // Audio thread. Points p at the value for the user's voice, read from the user's parameter buffer
    // offset, with `isSet` true. An index beyond the list throws std::out_of_range; a missing list or a
    // slot without a numeric parameter throws std::logic_error (programming errors both). Unset index:
    // p is left as it is.
    void read(const Korvel::DSP::ParameterListUser& user, Korvel::DSP::BlockParameterBase& p)
    {
        readValue(user, p, false, nullptr);
    }
    // The same with a settled value as a buffer of itself (see ParameterValue::getValueAsBuffer).
    void readAsBuffer(const Korvel::DSP::ParameterListUser& user, Korvel::DSP::BlockParameterBase& p)
    {
        readValue(user, p, true, nullptr);
    }
    // The same for an effect of the loop's chain, which reads every chunk of a block: within one values
    // generation and voice of the chain's (EffectBlock::getValuesGeneration) the value is the one taken at the
    // first read, moved to the chunk's offset, so the parameter is asked once a block, not once a chunk.
    void read(const EffectBlock& effect, Korvel::DSP::BlockParameterBase& p)
    {
        readValue(effect, p, false, effect.getValuesGeneration());
    }
    void readAsBuffer(const EffectBlock& effect, Korvel::DSP::BlockParameterBase& p)
    {
        readValue(effect, p, true, effect.getValuesGeneration());
    }
    // While the tree is built, once the user has the list: resolves the index now, so that a slot without a
    // numeric parameter throws here rather than at the first read. Nothing for an unset index.
    void resolveFor(const Korvel::DSP::ParameterListUser& user)
    {
        if (index.has_value()) resolve(user.getParameterList().get());
    }

    bool isSet() const { return index.has_value(); }
    const Korvel::Nullable<unsigned long>& getIndex() const { return index; }

private:
    // Inline: an effect's few reads per chunk are a few loads each, not a call and a virtual call.
    void readValue(const Korvel::DSP::ParameterListUser& user, Korvel::DSP::BlockParameterBase& p, bool asBuffer,
                   const ValuesGeneration* generation)
    {
        const Korvel::DSP::ParameterList* list = user.getParameterList().get();
        if (value == nullptr || list != resolvedFor) [[unlikely]]
        {
            if (!index.has_value()) return;
            resolve(list);
            holdsTaken = false;
        }
        const unsigned long voice = user.getVoiceIndex();
        if (generation == nullptr)
        {
            holdsTaken = false;
            handOut(take(voice, asBuffer), user.getParameterBufferOffset(), p);
            return;
        }
        // A value read in this generation and voice reads the same again (the generation moves on in every
        // block in which some value ran): only the chunk's offset is new.
        const bool known = generation->known;
        if (!(known && holdsTaken && takenGeneration == generation->count && takenVoice == voice &&
              takenAsBuffer == asBuffer))
        {
            taken = take(voice, asBuffer);
            holdsTaken = known;
            takenGeneration = known ? generation->count : 0;
            takenVoice = voice;
            takenAsBuffer = asBuffer;
        }
        handOut(taken, user.getParameterBufferOffset(), p);
    }
    static void handOut(const Korvel::DSP::ValueContainer& v, unsigned long offset, Korvel::DSP::BlockParameterBase& p)
    {
        p.value = v.value;
        p.buffer = v.buffer;
        p.channelBuffers = v.channelBuffers;
        // A constant has no buffer to offset; the offset then means nothing.
        p.offset = v.offset + offset;
        p.isSet = true;
    }
    Korvel::DSP::ValueContainer take(unsigned long voice, bool asBuffer)
    {
        if (ramped != nullptr)
            return asBuffer ? ramped->getValueAsBufferInline(voice) : ramped->getValueInline(voice);
        return takeOther(voice, asBuffer);
    }
    // Any other kind of value, through its virtual call.
    Korvel::DSP::ValueContainer takeOther(unsigned long voice, bool asBuffer);
    void resolve(const Korvel::DSP::ParameterList* list);

    Korvel::Nullable<unsigned long> index;
    const Korvel::DSP::ParameterList* resolvedFor = nullptr;
    Korvel::DSP::ParameterValue* value = nullptr;
    Korvel::DSP::ContinuousParameterValue* ramped = nullptr; // value, where it is the ramped kind
    // The value last taken, and the generation, voice and kind of read it was taken for (kept only while the
    // generation is known).
    Korvel::DSP::ValueContainer taken;
    std::uint64_t takenGeneration = 0;
    unsigned long takenVoice = 0;
    bool takenAsBuffer = false;
    bool holdsTaken = false;
};
