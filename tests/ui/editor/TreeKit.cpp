#include "ui/editor/TreeKit.h"

namespace Korvel::Test
{
UI::UIContainer* findNode(UI::UIContainer& node, const std::string& title)
{
    if (node.description.title == title) return &node;
    for (auto* list : {&node.pages, &node.children})
        for (auto& child : *list)
            if (auto* found = findNode(*child, title)) return found;
    return nullptr;
}
} // namespace Korvel::Test
