#include "dsp/framework/ParameterListUser.h"

#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"

namespace Korvel::DSP
{
void ParameterListUser::addParameterListUser(ParameterListUser* user)
{
    subUsers.push_back(user);
    if (parameterList) user->initParameterList(parameterList);
}

void ParameterListUser::initParameterList(std::shared_ptr<ParameterList> list)
{
    parameterList = std::move(list);
    for (auto* user : subUsers)
        user->initParameterList(parameterList);
}

void ParameterListUser::setVoiceIndex(unsigned long index, unsigned long count)
{
    voiceIndex = index;
    voiceCount = count;
    for (auto* user : subUsers)
        user->setVoiceIndex(index, count);
}

void ParameterListUser::setParameterBufferOffset(unsigned long offset)
{
    parameterBufferOffset = offset;
    for (auto* user : subUsers)
        user->setParameterBufferOffset(offset);
}

Parameter* ParameterListUser::getParameterAt(unsigned long index) const
{
    return dynamic_cast<Parameter*>(parameterList->ownedParameters.at(index).get());
}
} // namespace Korvel::DSP
