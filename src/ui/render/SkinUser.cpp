#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Korvel::UI
{
void SkinUser::addSkinUser(SkinUser* child)
{
    if (child == nullptr)
        return;

    skinUsers.push_back(child);
    child->setSkin(skin);
}

void SkinUser::setSkin(Skin* newSkin)
{
    // Every object of the subtree takes the skin before any of them reacts: a reaction may draw, or ask a
    // child or a sibling for sizes, and must not meet the old skin there.
    std::vector<SkinUser*> changed;
    storeSkin(newSkin, changed);

    // Children before their parent, as a parent's reaction may rely on its children being ready.
    for (auto* user : changed)
    {
        user->onSkinChanged();

        if (auto* component = dynamic_cast<juce::Component*>(user))
            component->repaint();
    }
}

void SkinUser::storeSkin(Skin* newSkin, std::vector<SkinUser*>& changed)
{
    if (newSkin == skin)
        return;

    skin = newSkin;

    for (auto* child : skinUsers)
        child->storeSkin(newSkin, changed);

    changed.push_back(this);
}
} // namespace Korvel::UI
