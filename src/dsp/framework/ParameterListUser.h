#pragma once

#include <memory>
#include <vector>

namespace Korvel::DSP
{
class ParameterList;
class Parameter;

// How blocks, managers and the core reach the shared parameter list, with the voice index and the
// buffer offset at which they read parameter buffers.
class ParameterListUser
{
public:
    ParameterListUser() = default;
    ParameterListUser(const ParameterListUser&) = delete;
    ParameterListUser& operator=(const ParameterListUser&) = delete;
    // Leaves its owner's users, and its users' owner is none.
    virtual ~ParameterListUser();

    // While the tree is built. A user added to a parent that already holds the list gets it at once. A
    // user has one owner: added to another, it leaves the first.
    void addParameterListUser(ParameterListUser* user);
    void initParameterList(std::shared_ptr<ParameterList> list);
    // Audio thread, before every sub-block (the processor sets (0, 0)), passed down the users. A call
    // that changes nothing here or below returns at once, where it is made.
    void setVoiceIndex(unsigned long index, unsigned long count)
    {
        if (voiceInStep && index == voiceIndex && count == voiceCount) return;
        changeVoiceIndex(index, count);
    }
    // Audio thread: a block running its sub-blocks on part of the block sets that part's start. The
    // same at once for an offset the users below already hold.
    void setParameterBufferOffset(unsigned long offset);

    // The numeric parameter with this index (bounds-tested), or null for another kind. Resolve once at
    // construction; not for the audio thread's inner loops.
    Parameter* getParameterAt(unsigned long index) const;

    const std::shared_ptr<ParameterList>& getParameterList() const { return parameterList; }
    unsigned long getVoiceIndex() const { return voiceIndex; }
    unsigned long getVoiceCount() const { return voiceCount; }
    unsigned long getParameterBufferOffset() const { return parameterBufferOffset; }

protected:
    // Audio thread: this user's own offset, not passed down. A user below that reads parameter buffers
    // at it is set itself (setParameterBufferOffset) before it runs: a block that runs a few of many
    // users saves the pass over the others.
    void holdParameterBufferOffset(unsigned long offset);

    std::shared_ptr<ParameterList> parameterList;
    std::vector<ParameterListUser*> subUsers;
    unsigned long voiceIndex = 0;
    unsigned long voiceCount = 0;
    unsigned long parameterBufferOffset = 0;

private:
    // The passes down the users, and what marks the users above out of step when a user is set
    // directly, from outside its owner's pass.
    void passVoiceIndex(unsigned long index, unsigned long count);
    void changeVoiceIndex(unsigned long index, unsigned long count);
    void passParameterBufferOffset(unsigned long offset);
    void ownersOutOfStep();

    ParameterListUser* owner = nullptr; // the user this one was last added to, while it lives
    // Whether every user below holds this user's voice index and count, and its offset: a set while
    // not in step makes the whole pass.
    bool voiceInStep = false;
    bool offsetInStep = false;
};
} // namespace Korvel::DSP
