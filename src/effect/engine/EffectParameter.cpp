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
    if (!index.has_value()) return;
    const ParameterList* list = user.getParameterList().get();
    if (list != resolvedFor) resolve(list);

    const Korvel::DSP::ValueContainer v = value->getValue(user.getVoiceIndex());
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
