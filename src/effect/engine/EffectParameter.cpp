#include "effect/engine/EffectParameter.h"

#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/ParameterListUser.h"

#include <stdexcept>

using Korvel::DSP::BlockParameterBase;
using Korvel::DSP::Parameter;
using Korvel::DSP::ParameterList;
using Korvel::DSP::ParameterListUser;

void EffectParameter::read(const ParameterListUser& user, BlockParameterBase& p)
{
    readValue(user, p, false);
}

void EffectParameter::readAsBuffer(const ParameterListUser& user, BlockParameterBase& p)
{
    readValue(user, p, true);
}

void EffectParameter::readValue(const ParameterListUser& user, BlockParameterBase& p, bool asBuffer)
{
    if (!index.has_value()) return;
    const ParameterList* list = user.getParameterList().get();
    if (list != resolvedFor) resolve(list);

    const unsigned long voice = user.getVoiceIndex();
    const Korvel::DSP::ValueContainer v = asBuffer ? value->getValueAsBuffer(voice) : value->getValue(voice);
    p.value = v.value;
    p.buffer = v.buffer;
    p.channelBuffers = v.channelBuffers;
    // A constant has no buffer to offset; the offset then means nothing.
    p.offset = v.offset + user.getParameterBufferOffset();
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
