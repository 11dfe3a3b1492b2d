#pragma once

#include <vector>

namespace Korvel::DSP
{
class HistoryManager;

// Hands the history manager down a tree of objects (the parameter list to its parameters, the editor
// to its controls).
class HistoryUser
{
public:
    virtual ~HistoryUser() = default;

    void addHistoryUser(HistoryUser* child)
    {
        children.push_back(child);
        child->setHistoryManager(historyManager);
    }

    void setHistoryManager(HistoryManager* manager)
    {
        historyManager = manager;
        for (auto* child : children)
            child->setHistoryManager(manager);
    }

    HistoryManager* getHistoryManager() const { return historyManager; }

protected:
    HistoryManager* historyManager = nullptr;
    std::vector<HistoryUser*> children;
};
} // namespace Korvel::DSP
