#include "effect/engine/EffectParameter.h"

#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ParameterListUser.h"
#include "effect/engine/EffectBlock.h"

#include <stdexcept>

using Korvel::DSP::BlockParameterBase;
using Korvel::DSP::Parameter;
using Korvel::DSP::ParameterList;
using Korvel::DSP::ParameterListUser;

void EffectParameter::read(const ParameterListUser& user, BlockParameterBase& p)
{
    readValue(user, p, false, nullptr);
}

void EffectParameter::readAsBuffer(const ParameterListUser& user, BlockParameterBase& p)
{
    readValue(user, p, true, nullptr);
}

void EffectParameter::read(const EffectBlock& effect, BlockParameterBase& p)
{
    readValue(effect, p, false, effect.getValuesGeneration());
}

void EffectParameter::readAsBuffer(const EffectBlock& effect, BlockParameterBase& p)
{
    readValue(effect, p, true, effect.getValuesGeneration());
}

void EffectParameter::readValue(const ParameterListUser& user, BlockParameterBase& p, bool asBuffer,
                                const ValuesGeneration* generation)
{
    if (!index.has_value()) return;
    const ParameterList* list = user.getParameterList().get();
    if (list != resolvedFor)
    {
        resolve(list);
        holdsTaken = false;
    }

    // A value read in this generation and voice reads the same again (the generation moves on in every block in
    // which some value ran): only the chunk's offset is new.
    const unsigned long voice = user.getVoiceIndex();
    const bool known = generation != nullptr && generation->known;
    if (!(known && holdsTaken && takenGeneration == generation->count && takenVoice == voice &&
          takenAsBuffer == asBuffer))
    {
        taken = asBuffer ? value->getValueAsBuffer(voice) : value->getValue(voice);
        holdsTaken = known;
        takenGeneration = known ? generation->count : 0;
        takenVoice = voice;
        takenAsBuffer = asBuffer;
    }
    p.value = taken.value;
    p.buffer = taken.buffer;
    p.channelBuffers = taken.channelBuffers;
    // A constant has no buffer to offset; the offset then means nothing.
    p.offset = taken.offset + user.getParameterBufferOffset();
    p.isSet = true;
}

void EffectParameter::resolve(const ParameterList* list)
{
    if (list == nullptr) throw std::logic_error("an effect reads its parameters before it has the list");
    auto* parameter = dynamic_cast<Parameter*>(list->ownedParameters.at(*index).get());
    if (parameter == nullptr || parameter->parameterValue == nullptr)
        throw std::logic_error("parameter " + std::to_string(*index) + " has no value to read");
    value = parameter->parameterValue.get();
    resolvedFor = list;
}
