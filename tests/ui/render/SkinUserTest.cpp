/*
 * Checks how a skin spreads through a tree of SkinUsers, using users that log their name and look
 * at the rest of the tree at the moment they react. The skin has to be set on the whole subtree
 * first, and only then do reactions run, children before parents. Users that already have the skin
 * are passed over, and a child added later takes the skin its parent has.
 */
#include "ui/render/SkinUser.h"
#include "ui/support/RecordingSkin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::Test;

namespace
{
// Notes, when it reacts, whether every user of the tree already has the skin it was given.
class NotedUser : public UI::SkinUser
{
public:
    NotedUser(std::string name, std::vector<std::string>& log, const std::vector<NotedUser*>& tree)
        : name(std::move(name)), log(log), tree(tree)
    {
    }

    int changes = 0;
    bool treeHadSkin = true;

protected:
    void onSkinChanged() override
    {
        ++changes;
        log.push_back(name);
        // With an empty tree the loop does nothing and treeHadSkin stays true.
        for (auto* user : tree)
            treeHadSkin = treeHadSkin && user->getSkin() == getSkin();
    }

private:
    std::string name;
    std::vector<std::string>& log;
    const std::vector<NotedUser*>& tree;
};

struct Tree
{
    // root has a and b; a has a1.
    std::vector<std::string> log;
    // Declared before the users, which keep references to both vectors. It is still empty while
    // they are built and is filled in the constructor body.
    std::vector<NotedUser*> all;
    NotedUser root{"root", log, all}, a{"a", log, all}, b{"b", log, all}, a1{"a1", log, all};

    Tree()
    {
        all = {&root, &a, &b, &a1};
        a.addSkinUser(&a1);
        root.addSkinUser(&a);
        root.addSkinUser(&b);
    }
};
} // namespace

TEST(SkinUser, ANewSkinReachesTheWholeSubtreeBeforeAnyReaction)
{
    Tree tree;
    RecordingSkin skin;
    tree.root.setSkin(&skin);

    for (auto* user : tree.all)
    {
        EXPECT_EQ(user->getSkin(), &skin);
        EXPECT_EQ(user->changes, 1);
        EXPECT_TRUE(user->treeHadSkin);
    }
    // Children react before their parent.
    EXPECT_EQ(tree.log, (std::vector<std::string>{"a1", "a", "b", "root"}));
}

TEST(SkinUser, TheSameSkinChangesNothing)
{
    Tree tree;
    RecordingSkin skin;
    tree.root.setSkin(&skin);
    tree.log.clear();

    tree.root.setSkin(&skin);
    EXPECT_TRUE(tree.log.empty());

    // A subtree that already has the new skin is not visited again.
    RecordingSkin other;
    // This gives the new skin to a and a1, so the later call on root finds a up to date and only b
    // and root react.
    tree.a.setSkin(&other);
    tree.log.clear();
    tree.root.setSkin(&other);
    EXPECT_EQ(tree.log, (std::vector<std::string>{"b", "root"}));
}

TEST(SkinUser, AnAddedChildTakesTheCurrentSkin)
{
    std::vector<std::string> log;
    std::vector<NotedUser*> none;
    NotedUser parent{"parent", log, none}, child{"child", log, none}, early{"early", log, none};

    parent.addSkinUser(&early); // no skin yet: nothing happens
    EXPECT_EQ(early.changes, 0);

    RecordingSkin skin;
    parent.setSkin(&skin);
    // The parent already has a skin here, so the child takes it and reacts at once, unlike early
    // above.
    parent.addSkinUser(&child);
    EXPECT_EQ(child.getSkin(), &skin);
    EXPECT_EQ(child.changes, 1);
    EXPECT_EQ(early.getSkin(), &skin);

    parent.addSkinUser(nullptr);
    parent.setSkin(nullptr);
    EXPECT_EQ(child.getSkin(), nullptr);
}
