/*
 * Checks how presets and banks are sorted, filtered, scanned and selected. Some tests work on
 * hand-made records; others write small preset files into a temporary folder and let a
 * PresetScanner feed them into a PresetManager. A scan has to be followed by a sort before
 * positions in the manager's list mean anything. The later tests follow the current preset pointer
 * and the separate current record through hits, misses and clearing.
 */
#include "TemporaryFolder.h"

#include "dsp/framework/ParameterList.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/PresetScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Korvel::DSP;
using Korvel::Test::TemporaryFolder;
namespace fs = std::filesystem;

namespace
{
using Names = std::vector<std::string>;

Names namesOf(const std::vector<Preset*>& presets)
{
    Names names;
    for (const auto* p : presets)
        names.push_back(p->name);
    return names;
}

PresetManager makeManager()
{
    return PresetManager(std::make_shared<ParameterList>(0), "krvlvlt", {});
}

// User presets in the temporary folder's documents base, no factory folder.
struct ScannedFolders
{
    // Manager and scanner point at each other, so an instance has to stay where it was built; a
    // copy would still point at the members of the first one.
    ScannedFolders()
        : scanner(&manager, ResourcesManager({temp.path() / "Documents", temp.path() / "share",
                                              temp.path() / "config", false}))
    {
        manager.directoryManager = &scanner;
    }
    fs::path user() const { return temp.path() / "Documents/KORVEL/KORVEL Velto/Presets"; }
    // Sorting comes last because a scan adds presets in whatever order the folder is read, and
    // some tests pick presets by index.
    void scan()
    {
        scanner.scanPresets(Preset::Factory);
        scanner.scanPresets(Preset::User);
        manager.sortPresets();
    }

    // Members are built in declaration order. The scanner's initializer uses the path of temp and
    // the address of manager, so both must stand above it.
    TemporaryFolder temp;
    PresetManager manager = makeManager();
    PresetScanner scanner;
};
} // namespace

TEST(Preset, SortsTheDefaultFirstThenNamesRegardlessOfCase)
{
    // By name alone "Default" would fall between "beta" and "Zed", yet it has to come first.
    // Factory and User presets do not form groups: User "Alpha" stands right before Factory "Alpha
    // Pad".
    const std::vector<Preset> unsorted = {
        {Preset::Factory, "beta", "", {}, {}},
        {Preset::User, "Alpha", "", {}, {}},
        {Preset::User, "Éclair", "", {}, {}},
        {Preset::Factory, "Zed", "", {}, {}},
        {Preset::BuiltIn, "Default", "", {}, {}},
        {Preset::Factory, "Alpha Pad", "", {}, {}},
        {Preset::User, "alp", "", {}, {}},
        {Preset::Factory, "10 Bells", "", {}, {}},
        {Preset::Factory, "\xE9t\xE9 Latin-1", "", {}, {}}, // not UTF-8: bytes above 0x7F still sort
    };
    std::vector<const Preset*> order;
    for (const auto& p : unsorted)
        order.push_back(&p);
    std::sort(order.begin(), order.end(), Preset::compare);
    Names names;
    for (const auto* p : order)
        names.push_back(p->name);
    // UTF-8 "É" (0xC3 0x89) and Latin-1 "é" (0xE9) sort after every ASCII letter.
    EXPECT_EQ(names, (Names{"Default", "10 Bells", "alp", "Alpha", "Alpha Pad", "beta", "Zed", "Éclair",
                            "\xE9t\xE9 Latin-1"}));

    // Names that differ only in case are equivalent, whatever their type. std::sort needs neither
    // to go before the other, since a compare that answered true both ways would break its
    // ordering contract.
    const Preset pad(Preset::User, "Pad", "", {}, {});
    const Preset lowerPad(Preset::Factory, "pad", "", {}, {});
    EXPECT_FALSE(Preset::compare(&pad, &lowerPad));
    EXPECT_FALSE(Preset::compare(&lowerPad, &pad));
}

TEST(PresetBank, ListsFixedBanksThenFactoryThenFolderBanksByName)
{
    // The folder bank spelled exactly "Factory" comes right after the fixed banks, ahead of
    // "alph", while lower-case "factory" is an ordinary name and lands between "Alpha" and "zeta".
    const std::vector<PresetBank> unsorted = {
        {"zeta", PresetBank::kFolder},    {"Favorites", PresetBank::kFavorites},
        {"factory", PresetBank::kFolder}, {"Alpha", PresetBank::kFolder},
        {"All", PresetBank::kAll},        {"Factory", PresetBank::kFolder},
        {"User", PresetBank::kUser},      {"Éclair", PresetBank::kFolder},
        {"alph", PresetBank::kFolder},
    };
    std::vector<const PresetBank*> order;
    for (const auto& b : unsorted)
        order.push_back(&b);
    std::sort(order.begin(), order.end(), PresetBank::compare);
    Names names;
    for (const auto* b : order)
        names.push_back(b->name);
    EXPECT_EQ(names,
              (Names{"All", "User", "Favorites", "Factory", "alph", "Alpha", "factory", "zeta", "Éclair"}));
}

TEST(PresetManager, FiltersByBankSearchTextAndCategories)
{
    auto manager = makeManager();
    manager.addPreset(Preset::Factory, "Warm Pad", "", "Pads/Warm Pad.krvlvlt", {"Pads"});
    manager.addPreset(Preset::User, "Padded Room", "", "Padded Room.krvlvlt", {});
    manager.addPreset(Preset::User, "Bass Drop", "", "Pads/Bass Drop.krvlvlt", {"Pads"});
    // Slot 0 of factoryPresets is the built-in default, so "Warm Pad", the first one added, is at
    // 1. The user list has no such entry: 0 is "Padded Room" and 1 is "Bass Drop".
    manager.factoryPresets[1]->categories = {"Lead"};
    manager.userPresets[1]->categories = {"Bass", "Lead"};
    manager.userPresets[0]->favorite = true;
    manager.userPresets[0]->banks.push_back("Favorites");
    manager.sortPresets();

    // These banks are not the manager's own objects, so the rows pass only if the filter goes by a
    // bank's kind and name and not by its address.
    const PresetBank all("All", PresetBank::kAll), user("User", PresetBank::kUser),
        favorites("Favorites", PresetBank::kFavorites), pads("Pads", PresetBank::kFolder),
        lowerPads("pads", PresetBank::kFolder);
    struct Row
    {
        const PresetBank* bank;
        std::string search;
        Names categories;
        Names expected;
    };
    // A preset must pass bank, search and categories together. The search ignores case and looks
    // at the name alone: "PAD" leaves out "Bass Drop" although its path begins with "Pads/". It is
    // taken as one piece of text, so "d r" finds "Padded Room" across the space, but not "Warm
    // Pad", which has both letters apart.
    const Row rows[] = {
        {nullptr, "", {}, {"Default", "Bass Drop", "Padded Room", "Warm Pad"}},
        {&all, "", {}, {"Default", "Bass Drop", "Padded Room", "Warm Pad"}},
        {&user, "", {}, {"Bass Drop", "Padded Room"}},
        {&favorites, "", {}, {"Padded Room"}},
        {&pads, "", {}, {"Bass Drop", "Warm Pad"}},
        {&lowerPads, "", {}, {}}, // bank names compare exactly
        {nullptr, "PAD", {}, {"Padded Room", "Warm Pad"}},
        {nullptr, "d r", {}, {"Padded Room"}},
        {nullptr, "xyz", {}, {}},
        {nullptr, "", {"Bass", "Lead"}, {"Bass Drop", "Warm Pad"}}, // any category; none passes no preset
        {nullptr, "", {"Keys"}, {}},
        {&pads, "warm", {"Lead"}, {"Warm Pad"}},
    };
    for (const auto& row : rows)
    {
        // The filter settings stay in the manager between calls, so each row sets all three.
        manager.selectedBank = const_cast<PresetBank*>(row.bank);
        manager.searchText = row.search;
        manager.selectedCategories = row.categories;
        EXPECT_EQ(namesOf(manager.getFilteredPresets()), row.expected)
            << (row.bank != nullptr ? row.bank->name : "null") << " \"" << row.search << "\"";
    }
}

TEST(PresetManager, ScannedPresetsGetTheirBanksAndCategories)
{
    ScannedFolders folders;
    const auto user = folders.user();
    auto& t = folders.temp;
    // Categories count only if the file parses as an object whose "Categories" is an array of
    // strings, wherever that key stands. One bad element drops the whole list, so "Mixed" loses
    // "Lead" too. A file with unusable content is still listed.
    t.write(user / "Keys.krvlvlt", R"({"Categories": ["Lead", "Bass"], "Mix": 0.5})");
    t.write(user / "Late.krvlvlt", R"({"Mix": 0.5, "Categories": ["Pad"]})");
    t.write(user / "Not Array.krvlvlt", R"({"Categories": "Lead"})");
    t.write(user / "Mixed.krvlvlt", R"({"Categories": ["Lead", 3]})");
    t.write(user / "Broken.krvlvlt", R"({"Categories": ["Lead")");
    t.write(user / "Listed.krvlvlt", R"(["Lead"])");
    // A folder's bank name loses the text from its last dot on, so "Soft 2.1" gives "Soft 2". A
    // nested preset belongs only to the bank of its nearest folder, here "Inner".
    t.write(user / "Soft 2.1/Air.krvlvlt", "{}");
    t.write(user / "Soft 2.1/Inner/Air.krvlvlt", "{}");
    folders.scan();

    auto& manager = folders.manager;
    struct Row
    {
        std::string path;
        std::string name;
        Names banks;
        Names categories;
    };
    const Row rows[] = {
        {"Keys.krvlvlt", "Keys", {"All", "User"}, {"Lead", "Bass"}},
        {"Late.krvlvlt", "Late", {"All", "User"}, {"Pad"}},
        {"Not Array.krvlvlt", "Not Array", {"All", "User"}, {}},
        {"Mixed.krvlvlt", "Mixed", {"All", "User"}, {}},
        {"Broken.krvlvlt", "Broken", {"All", "User"}, {}},
        {"Listed.krvlvlt", "Listed", {"All", "User"}, {}},
        {"Soft 2.1/Air.krvlvlt", "Air", {"All", "Soft 2", "User"}, {}},
        {"Soft 2.1/Inner/Air.krvlvlt", "Air", {"All", "Inner", "User"}, {}},
    };
    ASSERT_EQ(manager.presets.size(), 1 + std::size(rows));
    EXPECT_EQ(manager.presets[0]->type, Preset::BuiltIn);
    for (const auto& row : rows)
    {
        manager.selectPreset(row.path, Preset::User);
        ASSERT_NE(manager.currentPreset, nullptr) << row.path;
        EXPECT_EQ(manager.currentPreset->name, row.name) << row.path;
        EXPECT_EQ(manager.currentPreset->banks, row.banks) << row.path;
        EXPECT_EQ(manager.currentPreset->categories, row.categories) << row.path;
    }
    Names bankNames;
    for (const auto& bank : manager.banks)
        bankNames.push_back(bank->name);
    // The three fixed banks keep their places at the front. Folder banks arrive in the order the
    // directory is read, which is not fixed, so only the tail is sorted before comparing.
    std::sort(bankNames.begin() + 3, bankNames.end());
    EXPECT_EQ(bankNames, (Names{"All", "User", "Favorites", "Inner", "Soft 2"}));

    // Only factory and user presets are kept.
    manager.addPreset(Preset::BuiltIn, "Other", "", "Other.krvlvlt", {});
    manager.addPreset(static_cast<Preset::Type>(7), "Other", "", "Other.krvlvlt", {});
    EXPECT_EQ(manager.factoryPresets.size(), 1u);
    EXPECT_EQ(manager.userPresets.size(), std::size(rows));
}

TEST(PresetManager, WithoutPresetFoldersOnlyTheDefaultIsListed)
{
    ScannedFolders folders;
    folders.scan();
    auto& manager = folders.manager;
    EXPECT_EQ(namesOf(manager.presets), Names{"Default"});
    for (const auto& bank : manager.banks)
    {
        manager.selectedBank = bank.get();
        EXPECT_EQ(namesOf(manager.getFilteredPresets()), bank->name == "All" ? Names{"Default"} : Names{})
            << bank->name;
    }
}

TEST(PresetManager, SelectionCopiesTheRecordAndMissesLeaveIt)
{
    ScannedFolders folders;
    folders.temp.write(folders.user() / "Keys.krvlvlt", R"({"Categories": ["Lead"]})");
    folders.temp.write(folders.user() / "Pads/Air.krvlvlt");
    folders.scan();
    auto& manager = folders.manager;
    ASSERT_EQ(namesOf(manager.presets), (Names{"Default", "Air", "Keys"}));

    manager.modified = true;
    manager.setSelectedPreset(2);
    EXPECT_EQ(manager.currentPreset, manager.presets[2]);
    EXPECT_EQ(manager.currentRecord.name, "Keys");
    EXPECT_EQ(manager.currentRecord.path, "Keys.krvlvlt");
    EXPECT_EQ(manager.currentRecord.type, Preset::User);
    EXPECT_EQ(manager.currentRecord.categories, Names{"Lead"});
    EXPECT_FALSE(manager.modified);

    // Valid indices are 0 to 2, so 3 is the first one past the end. Each pass selects "Keys"
    // first, so the cleared pointer, the kept record and the untouched flag can all be seen.
    for (int index : {-1, 3, 1000})
    {
        manager.setSelectedPreset(2);
        manager.modified = true;
        manager.setSelectedPreset(index);
        EXPECT_EQ(manager.currentPreset, nullptr) << index;
        EXPECT_EQ(manager.currentRecord.name, "Keys") << index;
        EXPECT_TRUE(manager.modified) << index;
    }

    // By path and type: the type must match too; a miss leaves no current preset and keeps the record.
    manager.stateLoaded = false;
    manager.selectPreset("Pads/Air.krvlvlt", Preset::User);
    ASSERT_NE(manager.currentPreset, nullptr);
    EXPECT_EQ(manager.currentRecord.name, "Air");
    EXPECT_TRUE(manager.stateLoaded);
    // Lowered again between the calls, since a miss raises stateLoaded just as a hit does.
    manager.stateLoaded = false;
    manager.selectPreset("Pads/Air.krvlvlt", Preset::Factory);
    EXPECT_EQ(manager.currentPreset, nullptr);
    EXPECT_EQ(manager.currentRecord.name, "Air");
    EXPECT_TRUE(manager.stateLoaded);
    manager.selectPreset("", Preset::BuiltIn);
    EXPECT_EQ(manager.currentPreset, manager.factoryPresets[0].get());
}

TEST(PresetManager, ClearingTheUserListClearsACurrentUserPreset)
{
    ScannedFolders folders;
    folders.temp.write(folders.user() / "Keys.krvlvlt");
    folders.scan();
    auto& manager = folders.manager;

    manager.selectPreset("Keys.krvlvlt", Preset::User);
    ASSERT_NE(manager.currentPreset, nullptr);
    // currentPreset is a plain pointer to an entry of the manager's lists and must not outlive it.
    // currentRecord is a copy, so the name survives the clearing.
    manager.clearUserPresets();
    EXPECT_EQ(manager.currentPreset, nullptr);
    EXPECT_EQ(manager.currentRecord.name, "Keys"); // the header still shows it
    EXPECT_EQ(namesOf(manager.presets), Names{"Default"});

    // A rescan finds the saved file under the same relative path, so it can be reselected.
    folders.scanner.scanPresets(Preset::User);
    manager.sortPresets();
    manager.selectPreset("Keys.krvlvlt", Preset::User);
    ASSERT_NE(manager.currentPreset, nullptr);
    EXPECT_EQ(manager.currentPreset->name, "Keys");

    // A current factory preset (here the default) outlives the user list.
    manager.selectPreset("", Preset::BuiltIn);
    manager.clearUserPresets();
    EXPECT_EQ(manager.currentPreset, manager.factoryPresets[0].get());
}
