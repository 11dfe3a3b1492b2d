#pragma once

#include "dsp/framework/BufferPool.h"

#include <memory>
#include <utility>
#include <vector>

namespace Korvel::DSP
{
// {single buffers, buffer arrays} a user may hold at the same time.
using WorkBufCount = std::pair<unsigned long, unsigned long>;

// Anything that borrows from a buffer pool: blocks, the parameter list, continuous parameter values.
template <typename T>
class BufferPoolUser : public BufferPool<T>::Listener
{
public:
    BufferPoolUser() = default;
    BufferPoolUser(const BufferPoolUser&) = delete;
    BufferPoolUser& operator=(const BufferPoolUser&) = delete;
    ~BufferPoolUser() override
    {
        if (pool)
            pool->removeListener(this);
    }

    virtual WorkBufCount requiredWorkBufCount() const = 0;

    // Called while the tree does not process. Sub-users are registered before their parent.
    // Moving to another pool (or to none) leaves the old pool's listener list.
    // A user already on `newPool` is already its listener: a parent handing its pool down again does not
    // look for each of its users in the pool's list (with every parameter value a user, that was a
    // search of some 500 entries per user at construction). Taken by reference: handing the pool down a
    // tree copied the shared pointer, two locked counts, at every user on the way.
    void setBufferPool(const std::shared_ptr<BufferPool<T>>& newPool)
    {
        const bool moves = pool != newPool;
        if (pool && moves)
            pool->removeListener(this);
        pool = newPool;
        for (auto* sub : subUsers)
            sub->setBufferPool(newPool);
        if (newPool && moves)
            newPool->addListener(this);
    }

    void initSubBufferPoolUser(BufferPoolUser* sub)
    {
        sub->setBufferPool(pool);
        subUsers.push_back(sub);
    }

    // Detaches a sub-user and unregisters it and its own sub-users from the pool.
    void removeSubBufferPoolUser(BufferPoolUser* sub)
    {
        for (auto it = subUsers.begin(); it != subUsers.end();)
            it = *it == sub ? subUsers.erase(it) : it + 1;
        sub->setBufferPool(nullptr);
    }

    // Own need plus, per kind, the largest subtree need: siblings run one at a time.
    WorkBufCount getTotalWorkBufCountNeeded() const
    {
        WorkBufCount own = requiredWorkBufCount();
        unsigned long maxSingles = 0, maxArrays = 0;
        for (auto* sub : subUsers)
        {
            const auto total = sub->getTotalWorkBufCountNeeded();
            maxSingles = std::max(maxSingles, total.first);
            maxArrays = std::max(maxArrays, total.second);
        }
        return {own.first + maxSingles, own.second + maxArrays};
    }

    // First step of every borrowing. A user without a pool makes itself a private 2-channel one,
    // allocating on the calling thread; in a built tree this never happens.
    void checkBufPool()
    {
        if (!pool) [[unlikely]]
            makePrivatePool();
    }

    // Out of line, so that a loan's usual path is a few instructions where it is made (with this inlined,
    // each loan saved and restored six registers around it).
    [[gnu::noinline, gnu::cold]] void makePrivatePool()
    {
        setBufferPool(std::make_shared<BufferPool<T>>());
        const auto total = getTotalWorkBufCountNeeded();
        pool->request(total.first, total.second, 2);
        pool->preProcess();
    }

    const std::shared_ptr<BufferPool<T>>& getBufferPool() const { return pool; }
    // The longest sub-block the tree runs (its pool's buffer length): what per-block state is sized by.
    unsigned long getMaximumBlockSize() const { return pool ? pool->getBufferSize() : kPoolBufferSize; }
    const std::vector<BufferPoolUser*>& getSubUsers() const { return subUsers; }

protected:
    std::shared_ptr<BufferPool<T>> pool;
    std::vector<BufferPoolUser*> subUsers;
};
} // namespace Korvel::DSP
