#pragma once

namespace Korvel::DSP
{
// Where a tree's tempo and transport come from when the host's copy is fetched only once a block reads it:
// the owner marks it stale at every host call and the first reader of the call has it refreshed. Most
// settings read neither, and the fetch is a host call's largest fixed cost after the tree itself.
class ContextSource
{
public:
    virtual ~ContextSource() = default;

    // Audio thread: a new host call, whose tempo and transport are not fetched yet.
    void markStale() { stale = true; }
    // Audio thread: fetches them if this call has not yet.
    void refreshIfStale()
    {
        if (!stale) return;
        stale = false;
        refresh();
    }

protected:
    // Audio thread: the host's tempo and transport into the context the tree reads.
    virtual void refresh() = 0;

private:
    bool stale = false;
};
} // namespace Korvel::DSP
