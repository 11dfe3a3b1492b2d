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
    virtual ~ParameterListUser() = default;

    // While the tree is built. A user added to a parent that already holds the list gets it at once.
    void addParameterListUser(ParameterListUser* user);
    void initParameterList(std::shared_ptr<ParameterList> list);
    // Audio thread, before every sub-block (the processor sets (0, 0)), passed down the users.
    void setVoiceIndex(unsigned long index, unsigned long count);
    // Audio thread: a block running its sub-blocks on part of the block sets that part's start.
    void setParameterBufferOffset(unsigned long offset);

    // The numeric parameter with this index (bounds-tested), or null for another kind. Resolve once at
    // construction; not for the audio thread's inner loops.
    Parameter* getParameterAt(unsigned long index) const;

    const std::shared_ptr<ParameterList>& getParameterList() const { return parameterList; }
    unsigned long getVoiceIndex() const { return voiceIndex; }
    unsigned long getVoiceCount() const { return voiceCount; }
    unsigned long getParameterBufferOffset() const { return parameterBufferOffset; }

protected:
    std::shared_ptr<ParameterList> parameterList;
    std::vector<ParameterListUser*> subUsers;
    unsigned long voiceIndex = 0;
    unsigned long voiceCount = 0;
    unsigned long parameterBufferOffset = 0;
};
} // namespace Korvel::DSP
