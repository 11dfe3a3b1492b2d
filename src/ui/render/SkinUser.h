#pragma once

#include <vector>

namespace Korvel::UI
{
class Skin;

// Mixin through which the editor's skin reaches every object that draws with it. A parent adds its children
// once; a new skin then reaches the whole subtree before any object reacts to it. Message thread.
class SkinUser
{
public:
    SkinUser() = default;
    SkinUser(const SkinUser&) = delete;
    SkinUser& operator=(const SkinUser&) = delete;
    virtual ~SkinUser() = default;

    // Adds a child (not owned; it must outlive this object's use of the list) and hands it the current skin.
    void addSkinUser(SkinUser* child);
    // Not owned. Does nothing for the skin already set.
    void setSkin(Skin* newSkin);

    Skin* getSkin() const { return skin; }

protected:
    // Called once the whole subtree has the new skin.
    virtual void onSkinChanged() {}

    Skin* skin = nullptr;

private:
    // Stores the skin down the subtree and lists, children first, every object whose skin changed.
    void storeSkin(Skin* newSkin, std::vector<SkinUser*>& changed);

    // Never shrinks: children are linked once and live as long as their parent's subtree.
    std::vector<SkinUser*> skinUsers;
};
} // namespace Korvel::UI
