/*
 * Checks how a PresetScanner finds, addresses and deletes preset files, and how ResourcesManager
 * chooses the folders above them. The scanner tests build a small tree in a temporary folder, some
 * with symbolic links, and point the base folders into it. Finds come back through a delegate that
 * records the calls; the path functions are judged by their return value and by what is left on
 * disk. The rule behind many cases is that a relative path may not reach a file outside its preset
 * folder. The last test replaces environment variables and restores them afterwards.
 */
#include "TemporaryFolder.h"

#include "plugin/model/PresetScanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <tuple>

namespace
{
using Korvel::DSP::Preset;
using Korvel::DSP::PresetScanner;
using Korvel::DSP::ResourcesManager;
using Korvel::Test::TemporaryFolder;
namespace fs = std::filesystem;

const char* const kPresets = "KORVEL/KORVEL Velto/Presets";

struct Found
{
    Preset::Type type;
    std::string name;
    std::string relativePath;
    std::vector<std::string> banks;
    std::string absolutePath;

    // Orders by all five fields in turn. The multiset below needs this; a field left out would
    // make two different finds count as equal.
    bool operator<(const Found& other) const
    {
        return std::tie(type, name, relativePath, banks, absolutePath) <
               std::tie(other.type, other.name, other.relativePath, other.banks, other.absolutePath);
    }
    bool operator==(const Found& other) const { return !(*this < other) && !(other < *this); }
};

// GoogleTest uses this to print a failed comparison. The absolute path is not printed, so entries
// that differ only there look the same in the message.
std::ostream& operator<<(std::ostream& out, const Found& f)
{
    out << f.type << " \"" << f.name << "\" " << f.relativePath << " [";
    for (const auto& bank : f.banks)
        out << bank << ";";
    return out << "]";
}

class RecordingDelegate : public Korvel::DSP::PresetScanDelegate
{
public:
    std::string getExtension() override { return "krvlvlt"; }
    void addBank(std::string name) override { bankCalls.push_back(name); }
    void addPreset(Preset::Type type, std::string name, std::string absolutePath, std::string relativePath,
                   std::vector<std::string> banks) override
    {
        presets.push_back({type, name, relativePath, banks, absolutePath});
    }

    // Drops the order of the calls, which follows the directory and is not fixed, but keeps
    // repeats: a file reported twice makes the sets differ.
    std::multiset<Found> foundSet() const { return {presets.begin(), presets.end()}; }

    std::vector<std::string> bankCalls;
    std::vector<Found> presets;
};

// Three bases inside one temporary folder.
struct Folders
{
    explicit Folders(bool createsFactoryFolder = false)
        : resources(ResourcesManager::Bases{temp.path() / "Documents", temp.path() / "share",
                                            temp.path() / "config", createsFactoryFolder})
    {
    }

    fs::path user() const { return temp.path() / "Documents" / kPresets; }
    fs::path factory() const { return temp.path() / "share" / kPresets; }

    // Has to stand above resources, whose initializer asks temp for its path.
    TemporaryFolder temp;
    ResourcesManager resources;
};

TEST(PresetScanner, FindsPresetFilesWithTheirBanksRecursively)
{
    Folders folders;
    const auto root = folders.user();
    TemporaryFolder& t = folders.temp;
    const auto rel = [&](const std::string& r) { return t.write(root / r); };
    rel("Keys.krvlvlt");
    // Only the last extension counts: "Lo.Fi.krvlvlt" is named "Lo.Fi", while "Keys.krvlvlt.bak"
    // is no preset.
    rel("Lo.Fi.krvlvlt");
    rel("notes.txt");
    rel("Keys.krvlvlt.bak");
    // Folder names are cut at their last dot too, so "Pads 1.2" becomes bank "Pads 1".
    rel("Pads 1.2/Keys.krvlvlt");
    rel("Pads 1.2/Wide.krvlvlt");
    rel("Pads/Soft/Air.krvlvlt");
    rel("Empty/Nested/readme.md");
    fs::create_directories(root / "Hollow.krvlvlt"); // a folder with the extension is a folder

    RecordingDelegate delegate;
    PresetScanner scanner(&delegate, folders.resources);
    scanner.scanPresets(Preset::User);

    const auto abs = [&](const std::string& r) { return (root / r).string(); };
    // Files at the top of the folder carry no bank. "Air" gets "Soft", its nearest folder, and not
    // "Pads".
    const std::multiset<Found> expected = {
        {Preset::User, "Keys", "Keys.krvlvlt", {}, abs("Keys.krvlvlt")},
        {Preset::User, "Lo.Fi", "Lo.Fi.krvlvlt", {}, abs("Lo.Fi.krvlvlt")},
        {Preset::User, "Keys", "Pads 1.2/Keys.krvlvlt", {"Pads 1"}, abs("Pads 1.2/Keys.krvlvlt")},
        {Preset::User, "Wide", "Pads 1.2/Wide.krvlvlt", {"Pads 1"}, abs("Pads 1.2/Wide.krvlvlt")},
        {Preset::User, "Air", "Pads/Soft/Air.krvlvlt", {"Soft"}, abs("Pads/Soft/Air.krvlvlt")},
    };
    EXPECT_EQ(delegate.foundSet(), expected);
    // Only folders that hold preset files become banks; the manager ignores a repeated name.
    EXPECT_EQ(std::set<std::string>(delegate.bankCalls.begin(), delegate.bankCalls.end()),
              (std::set<std::string>{"Pads 1", "Soft"}));

    // The factory folder is its own root; on this platform it is read, never made.
    RecordingDelegate factoryDelegate;
    PresetScanner factoryScanner(&factoryDelegate, folders.resources);
    factoryScanner.scanPresets(Preset::Factory);
    EXPECT_TRUE(factoryDelegate.presets.empty());
    EXPECT_FALSE(fs::exists(folders.factory()));
    const auto warm = t.write(folders.factory() / "Factory/Warm.krvlvlt");
    // The same scanner finds the file now, so it looks at the disk on each scan and keeps no
    // earlier answer.
    factoryScanner.scanPresets(Preset::Factory);
    EXPECT_EQ(factoryDelegate.foundSet(),
              (std::multiset<Found>{
                  {Preset::Factory, "Warm", "Factory/Warm.krvlvlt", {"Factory"}, warm.string()}}));
}
TEST(PresetScanner, LinkLoopsEndAndDeepFoldersStopAtTheLimit)
{
    Folders folders;
    const auto root = folders.user();
    folders.temp.write(root / "A/a.krvlvlt");
    // Both links lead back to a folder that holds them: "back" to the root, "self" to A. Followed
    // without a check, each would give a.krvlvlt again and again.
    fs::create_directory_symlink(root, root / "A/back");
    fs::create_directory_symlink(root / "A", root / "A/self");
    fs::path deep = root / "Deep";
    // Deep is level 1 and each "d" adds one, so the file "at n" lies n folders below the root. The
    // loop writes one level beyond the limit.
    for (int depth = 1; depth <= PresetScanner::kMaxFolderDepth + 1; ++depth)
    {
        folders.temp.write(deep / ("at " + std::to_string(depth) + ".krvlvlt"));
        deep /= "d";
    }

    RecordingDelegate delegate;
    PresetScanner(&delegate, folders.resources).scanPresets(Preset::User);

    std::multiset<std::string> names;
    for (const auto& found : delegate.presets)
        names.insert(found.name);
    EXPECT_EQ(names.count("a"), 1u);
    EXPECT_EQ(names.count("at 1"), 1u);
    EXPECT_EQ(names.count("at " + std::to_string(PresetScanner::kMaxFolderDepth)), 1u);
    EXPECT_EQ(names.count("at " + std::to_string(PresetScanner::kMaxFolderDepth + 1)), 0u);
    EXPECT_EQ(delegate.presets.size(), 1u + PresetScanner::kMaxFolderDepth);
}

TEST(PresetScanner, RelativePathsNeverLeadOutOfTheirFolder)
{
    Folders folders;
    PresetScanner scanner(nullptr, folders.resources);
    const auto user = scanner.getDirectoryForPresetType(Preset::User);
    ASSERT_EQ(user, folders.user());
    // Files that an escaping path would reach.
    const auto besideUser = folders.temp.write(user.parent_path() / "x.krvlvlt");
    const auto elsewhere = folders.temp.write("elsewhere/x.krvlvlt");

    // The absolute path names a file that exists, so it is refused for its form and not because
    // nothing is there. The last entry gives its length, 10, because without it the string would
    // end at the NUL and become plain "x".
    const std::string refused[] = {
        "",
        ".",
        "./",
        "../x.krvlvlt",
        "a/../../x.krvlvlt",
        "a/../x.krvlvlt", // stays inside, but a ".." segment is refused outright
        "..",
        elsewhere.string(),
        "/x.krvlvlt",
        std::string("x\0.krvlvlt", 10),
    };
    // All three ways in must agree: an empty path, an empty string and a deletion that does
    // nothing.
    for (const auto& relative : refused)
    {
        EXPECT_TRUE(PresetScanner::childInFolder(user, relative).empty()) << relative;
        EXPECT_EQ(scanner.getPresetAbsolutePath(relative, Preset::User), "") << relative;
        scanner.deleteUserPresetFile(relative);
    }
    EXPECT_TRUE(fs::exists(besideUser));
    EXPECT_TRUE(fs::exists(elsewhere));

    const std::pair<std::string, fs::path> accepted[] = {
        {"Keys.krvlvlt", user / "Keys.krvlvlt"},
        {"Pads/Keys.krvlvlt", user / "Pads/Keys.krvlvlt"},
        {"Pads/./Keys.krvlvlt", user / "Pads/Keys.krvlvlt"},
        {"Pads//Keys.krvlvlt", user / "Pads/Keys.krvlvlt"},
        {"Keys.krvlvlt/", user / "Keys.krvlvlt"},
        {"..Keys.krvlvlt", user / "..Keys.krvlvlt"}, // dots inside a name are not a segment
    };
    for (const auto& [relative, expected] : accepted)
    {
        EXPECT_EQ(PresetScanner::childInFolder(user, relative), expected) << relative;
        // fs::path compares segment by segment and takes "Pads//Keys" for "Pads/Keys"; comparing
        // strings also shows that the extra slash is gone.
        EXPECT_EQ(scanner.getPresetAbsolutePath(relative, Preset::User), expected.string()) << relative;
    }
}

TEST(PresetScanner, DeletesOnlyRegularPresetFilesInsideTheUserFolder)
{
    Folders folders;
    RecordingDelegate delegate;
    PresetScanner scanner(&delegate, folders.resources);
    const auto user = scanner.getDirectoryForPresetType(Preset::User);
    auto& t = folders.temp;
    const auto outside = t.write("outside/Out.krvlvlt");
    t.write(user / "Keys.krvlvlt");
    t.write(user / "Pads/Keys.krvlvlt");
    t.write(user / "notes.txt");
    fs::create_directories(user / "Folder.krvlvlt");
    fs::create_symlink(outside, user / "Link.krvlvlt");
    fs::create_directory_symlink(outside.parent_path(), user / "Linked");

    struct Row
    {
        const char* relative;
        bool deleted;
    };
    const Row rows[] = {
        {"Keys.krvlvlt", true},        {"Pads/Keys.krvlvlt", true}, {"notes.txt", false},
        {"Folder.krvlvlt", false},     {"Link.krvlvlt", false}, // a link, not a regular file
        {"Linked/Out.krvlvlt", false},                          // really lies outside the user folder
        {"Missing.krvlvlt", false},
    };
    for (const auto& row : rows)
    {
        // symlink_status looks at the link itself and not its target, so removing Link.krvlvlt
        // would be noticed even though its target stays. existed covers the missing file: false
        // before, and false is expected after.
        const bool existed = fs::exists(fs::symlink_status(user / row.relative));
        scanner.deleteUserPresetFile(row.relative);
        EXPECT_EQ(fs::exists(fs::symlink_status(user / row.relative)), existed && !row.deleted)
            << row.relative;
    }
    EXPECT_TRUE(fs::exists(outside));
}

TEST(PresetScanner, OnlyPlacesWhoseRealFolderIsTheUserFolderCountAsInside)
{
    Folders folders;
    PresetScanner scanner(nullptr, folders.resources);
    const auto user = scanner.getDirectoryForPresetType(Preset::User);
    auto& t = folders.temp;
    const auto outside = t.write("outside/Out.krvlvlt");
    t.write(user / "Pads/Keys.krvlvlt");
    fs::create_directory_symlink(outside.parent_path(), user / "Linked");
    fs::create_directory_symlink(user / "Pads", user / "Alias");

    // What gets resolved is the folder that holds the file, not the file: "Alias" becomes Pads,
    // inside the user folder, and "Linked" becomes the folder outside.
    const std::pair<const char*, bool> rows[] = {
        {"Keys.krvlvlt", true},                                        // need not exist yet
        {"Pads/Keys.krvlvlt", true},     {"Alias/Keys.krvlvlt", true}, // a link that stays inside
        {"Linked/Out.krvlvlt", false},                                 // a link that leads out
        {"Missing/Keys.krvlvlt", false},                               // no such folder to resolve
        {"../x.krvlvlt", false},         {"", false},
    };
    for (const auto& [relative, inside] : rows)
        EXPECT_EQ(scanner.resolvesInsideUserFolder(relative), inside) << relative;
}

TEST(PresetScanner, FoldersAreMadeUnderTheirBases)
{
    {
        Folders folders;
        PresetScanner scanner(nullptr, folders.resources);
        const auto config = folders.temp.path() / "config/KORVEL/KORVEL Velto";
        EXPECT_EQ(scanner.getUserPersistentFilePath(), (config / "KORVEL Velto.krvluser").string());
        // Asking for the path has already made the folder that is to hold the file.
        EXPECT_TRUE(fs::is_directory(config));
        EXPECT_EQ(scanner.getPresetAbsolutePath("Keys.krvlvlt", Preset::User),
                  (folders.user() / "Keys.krvlvlt").string());
        EXPECT_TRUE(fs::is_directory(folders.user()));
        EXPECT_EQ(scanner.getPresetAbsolutePath("Keys.krvlvlt", Preset::BuiltIn), "");
        EXPECT_EQ(scanner.getPresetAbsolutePath("Keys.krvlvlt", Preset::Factory), ""); // not made here
        EXPECT_FALSE(fs::exists(folders.factory()));

        // The user folder removed while the instance runs: the next scan makes it again and finds nothing.
        folders.temp.write(folders.user() / "Keys.krvlvlt");
        fs::remove_all(folders.temp.path() / "Documents");
        RecordingDelegate delegate;
        PresetScanner(&delegate, folders.resources).scanPresets(Preset::User);
        EXPECT_TRUE(delegate.presets.empty());
        EXPECT_TRUE(fs::is_directory(folders.user()));
    }
    {
        Folders folders(true); // where the platform makes the factory folder
        PresetScanner scanner(nullptr, folders.resources);
        EXPECT_EQ(scanner.getPresetAbsolutePath("Warm.krvlvlt", Preset::Factory),
                  (folders.factory() / "Warm.krvlvlt").string());
        EXPECT_TRUE(fs::is_directory(folders.factory()));
    }
    {
        // Bases that are missing, relative or blocked by a file give no paths and make nothing.
        TemporaryFolder temp;
        const auto blocker = temp.write("blocker");
        const auto cwdBefore = fs::current_path();
        // The order is documents, factory, user data. An empty base joined with "KORVEL" would be
        // a relative path, and "relative" is one already; both would then be made in the working
        // directory, which the checks below look at. The third base is a file, so no folder can be
        // made under it.
        PresetScanner scanner(nullptr, ResourcesManager({{}, "relative", blocker, true}));
        EXPECT_EQ(scanner.getPresetAbsolutePath("Keys.krvlvlt", Preset::User), "");
        EXPECT_EQ(scanner.getPresetAbsolutePath("Keys.krvlvlt", Preset::Factory), "");
        EXPECT_EQ(scanner.getUserPersistentFilePath(), "");
        EXPECT_FALSE(fs::exists(cwdBefore / "relative"));
        EXPECT_FALSE(fs::exists(cwdBefore / "KORVEL"));
        scanner.deleteUserPresetFile("Keys.krvlvlt");
        scanner.scanPresets(Preset::User);
    }
}

#if !defined(__APPLE__)
// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment
{
public:
    // The old value is copied before the change, since setenv or unsetenv may make the pointer
    // from getenv invalid. A null value means unset.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved.push_back({name, old != nullptr, old != nullptr ? old : ""});
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Newest first, because a name may be set more than once. XDG_CONFIG_HOME is saved three times
    // below: its outside value, then unset, then the "elsewhere" path. Undone backwards, the last
    // write is the outside value; undone forwards, "elsewhere" would stay.
    ~ScopedEnvironment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        {
            if (it->wasSet)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    struct Saved
    {
        std::string name;
        // Tells an unset variable from one set to empty text; value is empty for both.
        bool wasSet;
        std::string value;
    };
    std::vector<Saved> saved;
};

TEST(ResourcesManager, LinuxBasesFollowTheXdgFolders)
{
    TemporaryFolder home;
    // Declared after home, so the variables are restored before the folder object they refer to is
    // destroyed.
    ScopedEnvironment environment;
    environment.set("HOME", home.path().c_str());
    environment.set("XDG_CONFIG_HOME", nullptr);

    auto bases = ResourcesManager::platformBases();
    EXPECT_EQ(bases.documents, home.path() / "Documents");
    EXPECT_EQ(bases.userData, home.path() / ".config");
    EXPECT_EQ(bases.factory, fs::path("/usr/share"));
    EXPECT_FALSE(bases.createsFactoryFolder);

    // Only the documents entry matters here: the comment and the desktop line are passed over, and
    // $HOME is replaced by its value.
    home.write(".config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(ResourcesManager::platformBases().documents, home.path() / "Dokumente");

    const auto config = home.path() / "elsewhere";
    // The variable moves both the user data base and the place where user-dirs.dirs is read. The
    // file in .config still names Dokumente, but no longer counts.
    environment.set("XDG_CONFIG_HOME", config.c_str());
    home.write("elsewhere/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
    bases = ResourcesManager::platformBases();
    EXPECT_EQ(bases.userData, config);
    EXPECT_EQ(bases.documents, fs::path("/srv/docs"));

    environment.set("XDG_CONFIG_HOME", "relative/config"); // not absolute: ignored
    EXPECT_EQ(ResourcesManager::platformBases().userData, home.path() / ".config");
}
#endif
} // namespace
