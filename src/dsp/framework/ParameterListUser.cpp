/*
 * Links users into a tree that shares one parameter list and passes a voice index and a buffer
 * offset down it. A flag for each of the two says that everything below agrees, so a repeated set
 * can stop early. A user that is in step has only in-step users below it; changing one directly
 * therefore clears the flags above it.
 */
#include "dsp/framework/ParameterListUser.h"

#include "dsp/framework/Parameter.h"
#include "dsp/framework/ParameterList.h"

#include <algorithm>

namespace Korvel::DSP
{
ParameterListUser::~ParameterListUser()
{
    // Cuts the links in both directions, so neither the users below nor the owner keep a pointer
    // to this one.
    for (auto* user : subUsers)
        if (user->owner == this) user->owner = nullptr;
    if (owner != nullptr) std::erase(owner->subUsers, this);
}

void ParameterListUser::addParameterListUser(ParameterListUser* user)
{
    if (user->owner != nullptr) std::erase(user->owner->subUsers, user);
    subUsers.push_back(user);
    user->owner = this;
    // The new user may hold other values, so even a set that repeats the current ones must make
    // the pass again.
    ownersOutOfStep();
    if (parameterList) user->initParameterList(parameterList);
}

void ParameterListUser::initParameterList(std::shared_ptr<ParameterList> list)
{
    parameterList = std::move(list);
    for (auto* user : subUsers)
        user->initParameterList(parameterList);
}

// With the owner at (0, 4) and this user set to (2, 4), the owner's next (0, 4) must not return
// early, or this user would stay at 2. The climb ends at an owner already out of step, since those
// above it are out of step too.
void ParameterListUser::changeVoiceIndex(unsigned long index, unsigned long count)
{
    // Set from outside the owner's pass: the owner's users no longer all hold what the owner holds.
    if (index != voiceIndex || count != voiceCount)
        for (ParameterListUser* u = owner; u != nullptr && u->voiceInStep; u = u->owner)
            u->voiceInStep = false;
    passVoiceIndex(index, count);
}

void ParameterListUser::passVoiceIndex(unsigned long index, unsigned long count)
{
    if (voiceInStep && index == voiceIndex && count == voiceCount) return;
    voiceIndex = index;
    voiceCount = count;
    for (auto* user : subUsers)
        user->passVoiceIndex(index, count);
    // Set last, once every user below holds the pair.
    voiceInStep = true;
}

void ParameterListUser::setParameterBufferOffset(unsigned long offset)
{
    if (offset != parameterBufferOffset)
        for (ParameterListUser* u = owner; u != nullptr && u->offsetInStep; u = u->owner)
            u->offsetInStep = false;
    passParameterBufferOffset(offset);
}

void ParameterListUser::passParameterBufferOffset(unsigned long offset)
{
    if (offsetInStep && offset == parameterBufferOffset) return;
    parameterBufferOffset = offset;
    for (auto* user : subUsers)
        user->passParameterBufferOffset(offset);
    offsetInStep = true;
}

void ParameterListUser::holdParameterBufferOffset(unsigned long offset)
{
    if (offset == parameterBufferOffset) return;
    for (ParameterListUser* u = owner; u != nullptr && u->offsetInStep; u = u->owner)
        u->offsetInStep = false;
    parameterBufferOffset = offset;
    offsetInStep = false; // the users below hold another
}

void ParameterListUser::ownersOutOfStep()
{
    for (ParameterListUser* u = this; u != nullptr; u = u->owner)
        u->voiceInStep = u->offsetInStep = false;
}

Parameter* ParameterListUser::getParameterAt(unsigned long index) const
{
    // An index past the slots throws std::out_of_range; an empty slot gives null. The list must
    // have been set before.
    return dynamic_cast<Parameter*>(parameterList->ownedParameters.at(index).get());
}
} // namespace Korvel::DSP
