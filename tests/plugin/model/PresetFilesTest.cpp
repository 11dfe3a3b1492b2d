/*
 * Checks how presets and favourites are stored as JSON files, how they are read back, and how the
 * manager selects presets and cleans typed names. Most tests build an Instance, which joins a
 * parameter list, a PresetManager and a PresetScanner over a temporary folder. They write files
 * there, call scan() so that the manager lists them, and look presets up by path with find().
 * Favourites are marks on listed presets, so scanFavorites() comes after scan().
 */
#include "TemporaryFolder.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/FractionParameter.h"
#include "dsp/framework/IntParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/PresetScanner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using Korvel::Test::TemporaryFolder;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace
{
using Names = std::vector<std::string>;

Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// The options of the Chain parameter, whose default picks the second and then the first: Gate,
// Delay.
std::vector<StringArrayParameter::Value> effects()
{
    return {{at(0), "Delay"}, {at(1), "Gate"}, {at(2), "Crush"}};
}

// One parameter of each kind that presets store, plus one they leave out.
std::shared_ptr<ParameterList> makeList()
{
    // The parameters are added in the order of their positions, which is also the order of the
    // keys in a written preset.
    auto list = std::make_shared<ParameterList>(10);
    list->addParameter(
        std::make_unique<FloatParameter>(at(0), "Mix", 0.3f, FloatParameterAttributes(0, 1, {})));
    list->addParameter(
        std::make_unique<FloatParameter>(at(1), "Level", 0.25f, FloatParameterAttributes(0, 1, {})));
    list->addParameter(
        std::make_unique<FloatParameter>(at(2), "Gain", 1.0f, FloatParameterAttributes(0, 2, {})));
    list->addParameter(std::make_unique<BoolParameter>(at(3), "Sync", true, BoolParameterAttributes()));
    // The raw value is an index into these three fractions, while a preset stores the decimal. The
    // default of 1/4 is therefore 1 as a raw value and 0.25 in the file.
    list->addParameter(std::make_unique<FractionParameter>(
        at(4), "Division", Fraction{1, 4, 0.25f},
        FractionParameterAttributes({{1, 8, 0.125f}, {1, 4, 0.25f}, {1, 2, 0.5f}}, false)));
    list->addParameter(std::make_unique<IntParameter>(at(5), "Steps", 3, IntParameterAttributes(0, 8, {})));
    list->addParameter(std::make_unique<ChoiceParameter>(
        at(6), "Shape", 1, ChoiceParameterAttributes({"Sine", "Saw", "Square"})));
    FloatParameterAttributes stateOnly(0, 1, {});
    // Keeps Zoom out of written presets. A preset that has the key anyway still sets it.
    stateOnly.isSavedInPreset = false;
    list->addParameter(std::make_unique<FloatParameter>(at(7), "Zoom", 0.5f, stateOnly));
    // Not plain ASCII, so the default text also checks that UTF-8 is written unescaped.
    list->addParameter(std::make_unique<StringParameter>(at(8), "Note", "Grüße"));
    list->addParameter(std::make_unique<StringArrayParameter>(at(9), "Chain", effects(),
                                                              std::vector{effects()[1], effects()[0]}));
    return list;
}

// The cast is unchecked, so the ID must name a numeric parameter, not a text or a list.
Parameter& numeric(ParameterList& list, const std::string& id)
{
    return *static_cast<Parameter*>(list.getParameter(id));
}

// Counts the notifications and expects both flags to be set in each of them.
struct Loads : StateListener
{
    void onStateLoaded(bool clearDsp, bool clearHistory) override
    {
        ++calls;
        EXPECT_TRUE(clearDsp);
        EXPECT_TRUE(clearHistory);
    }
    int calls = 0;
};

// A manager over the fixture list with its user and favourites folders in a temporary folder.
struct Instance
{
    // The folder is built first, so its path can be used for the roots given to the
    // ResourcesManager. user() and favorites() spell out where files land under those roots and
    // must stay in step with them.
    Instance()
        : list(makeList()), manager(list, "krvlvlt", {}),
          scanner(&manager, ResourcesManager({temp.path() / "Documents", temp.path() / "share",
                                              temp.path() / "config", false}))
    {
        // The manager keeps the addresses of two members of this instance, so the instance has to
        // stay where it was built.
        manager.directoryManager = &scanner;
        manager.stateListener = &loads;
    }
    fs::path user() const { return temp.path() / "Documents/KORVEL/KORVEL Velto/Presets"; }
    fs::path favorites() const { return temp.path() / "config/KORVEL/KORVEL Velto/KORVEL Velto.krvluser"; }
    void scan()
    {
        // Clearing first keeps a second scan from listing presets twice and drops those whose
        // files are gone.
        manager.clearUserPresets();
        scanner.scanPresets(Preset::User);
        manager.sortPresets();
    }
    // The path is relative to the user folder and includes the extension, as in
    // "Pads/Air.krvlvlt". The result is null when no listed preset has exactly that path.
    Preset* find(const std::string& path)
    {
        for (auto* p : manager.presets)
            if (p->path == path) return p;
        return nullptr;
    }

    // The order of these members matters: the folder has to exist before the scanner is given its
    // paths, and the list and manager before the members that refer to them. Destruction runs the
    // other way, so the folder goes last.
    TemporaryFolder temp;
    std::shared_ptr<ParameterList> list;
    PresetManager manager;
    PresetScanner scanner;
    Loads loads;
};
} // namespace

TEST(PresetFile, IsWrittenInItsExactForm)
{
    Instance instance;
    auto& manager = instance.manager;
    manager.loadDefaultPreset(); // as the core does when it is built
    const fs::path file = instance.scanner.getPresetAbsolutePath("Grüße.krvlvlt", Preset::User);
    ASSERT_TRUE(PresetManager::saveJsonToPath(manager.getPresetJson({"Bass", "Lead"}), file.string()));
    // Mix shows the float 0.3f widened to a double, which is why it has so many digits, while 0.25
    // is exact. Division is stored as its decimal and Shape as its text, not as an index. Zoom
    // does not appear.
    EXPECT_EQ(TemporaryFolder::read(file), R"({
    "Categories": [
        "Bass",
        "Lead"
    ],
    "Mix": 0.30000001192092896,
    "Level": 0.25,
    "Gain": 1.0,
    "Sync": true,
    "Division": 0.25,
    "Steps": 3,
    "Shape": "Saw",
    "Note": "Grüße",
    "Chain": [
        "Gate",
        "Delay"
    ]
}
)");

    // Without categories there is no "Categories" key; an overwrite replaces the whole text.
    ASSERT_TRUE(PresetManager::saveJsonToPath(manager.getPresetJson(), file.string()));
    const auto text = TemporaryFolder::read(file);
    // The first 16 characters are the brace, the line break, four spaces, the quoted key with
    // colon and space, and "0.3".
    EXPECT_EQ(text.substr(0, 16), "{\n    \"Mix\": 0.3");
    EXPECT_EQ(text.find("Categories"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    // The file name keeps the non-ASCII name, and nothing but the preset is left in the folder.
    instance.scan();
    ASSERT_NE(instance.find("Grüße.krvlvlt"), nullptr);
    EXPECT_EQ(instance.find("Grüße.krvlvlt")->name, "Grüße");
    // Counts the folder's entries, so a leftover from writing the file would make it more than
    // one.
    EXPECT_EQ(std::distance(fs::directory_iterator(instance.user()), fs::directory_iterator()), 1);

    // Text that is not UTF-8 is replaced rather than thrown over.
    EXPECT_TRUE(PresetManager::saveJsonToPath(Json{{"Note", "\xFF"}}, file.string()));
    EXPECT_EQ(TemporaryFolder::read(file), "{\n    \"Note\": \"\xEF\xBF\xBD\"\n}\n");
}

TEST(PresetFile, LoadsEachKindOnlyFromItsOwnJsonType)
{
    struct Row
    {
        const char* id;
        const char* value; // JSON text
        float expected;
    };
    // Division shows the rules best. Its fractions 0.125, 0.25 and 0.5 have the raw values 0, 1
    // and 2, so 1.0 goes to the nearest, 0.5, and gives 2, and 0.13 gives 0. The integer 1 is
    // refused and leaves the default, 1. Steps limits 100 to its maximum of 8. Shape takes the
    // string "2" as an index but falls back to its default for the bare number 2.
    const Row rows[] = {
        {"Mix", "0.75", 0.75f},        {"Mix", "1", 1.0f}, // any number
        {"Mix", "true", 0.3f},         {"Mix", "\"0.5\"", 0.3f},
        {"Sync", "false", 0.0f},       {"Sync", "0", 1.0f}, // only booleans
        {"Sync", "\"false\"", 1.0f},   {"Division", "0.5", 2.0f},
        {"Division", "1.0", 2.0f},                              // the nearest fraction
        {"Division", "0.13", 0.0f},    {"Division", "1", 1.0f}, // an integer is no fraction value
        {"Division", "\"0.5\"", 1.0f}, {"Steps", "5", 5.0f},
        {"Steps", "100", 8.0f},        {"Steps", "true", 3.0f},
        {"Shape", "\"SQUARE\"", 2.0f},                           // texts regardless of case
        {"Shape", "\"sine\"", 0.0f},   {"Shape", "\"2\"", 2.0f}, // else read as a number
        {"Shape", "2", 1.0f},          {"Zoom", "0.9", 0.9f},    // left out of presets, but still loaded
    };
    for (const auto& row : rows)
    {
        Instance instance;
        auto& list = *instance.list;
        // Starting from the maximum makes a forgotten reset visible wherever the default is lower.
        for (auto* p : list.parameters)
            p->setValue(p->maxValue);
        instance.manager.loadJsonPreset(Json{{row.id, Json::parse(row.value)}});
        for (auto* p : list.parameters)
        {
            // The preset holds one key, so all the other parameters must have gone back to their
            // defaults.
            const float expected = p->ID == row.id ? row.expected : p->defaultValue;
            EXPECT_FLOAT_EQ(p->getRawValue(), expected)
                << row.id << " = " << row.value << ", checking " << p->ID;
        }
        // loadJsonPreset sets values without telling the listener; the report belongs to callers
        // such as selectAndLoadPreset.
        EXPECT_EQ(instance.loads.calls, 0); // the caller reports
    }
}

TEST(PresetFile, LoadsTextsAndListsAndDefaultsWhatIsMissing)
{
    struct Row
    {
        const char* json;
        std::string note;
        Names chain;
    };
    const Names none = {}; // the parameter fills the positions; the texts it stores stay empty
    // In the second row the number and the unknown "Nope" are passed over, so Gate and Delay fill
    // the chain and Crush, the third usable text, is left out. "- None -" is accepted as an entry,
    // and a second Gate is dropped. A list that does not begin with a string counts as missing,
    // even if a usable text follows.
    const Row rows[] = {
        {R"({"Note": "x", "Chain": ["Crush", "Gate"]})", "x", {"Crush", "Gate"}},
        {R"({"Chain": ["Gate", 3, "Nope", "Delay", "Crush"]})", "Grüße", {"Gate", "Delay"}},
        {R"({"Chain": ["- None -", "Gate"]})", "Grüße", {"- None -", "Gate"}},
        {R"({"Chain": ["Gate", "Gate"]})", "Grüße", {"Gate"}},
        {R"({"Note": 5, "Chain": [3, "Gate"]})", "Grüße", none}, // must start with a string
        {R"({"Chain": "Gate"})", "Grüße", none},
        {R"({"Chain": []})", "Grüße", none},
        {R"({})", "Grüße", none}, // a missing list empties it; it does not give its default
        {R"([])", "Grüße", none},
        {R"(null)", "Grüße", none},
    };
    for (const auto& row : rows)
    {
        Instance instance;
        auto& list = *instance.list;
        for (auto* p : list.parameters)
            p->setValue(p->maxValue);
        // Neither the default nor a text from the rows, so "Grüße" in the result proves a reset.
        list.stringParameters[0]->setValue("typed");
        instance.manager.loadJsonPreset(Json::parse(row.json));
        EXPECT_EQ(list.stringParameters[0]->value, row.note) << row.json;
        EXPECT_EQ(list.stringArrayParameters[0]->valueTexts, row.chain) << row.json;
        for (auto* p : list.parameters)
            EXPECT_FLOAT_EQ(p->getRawValue(), p->defaultValue) << row.json << ", " << p->ID;
    }
}

TEST(PresetFile, UnreadableFilesGiveNull)
{
    TemporaryFolder temp;
    EXPECT_TRUE(PresetManager::getJsonFromFile("").is_null());
    EXPECT_TRUE(PresetManager::getJsonFromFile((temp.path() / "missing").string()).is_null());
    EXPECT_TRUE(PresetManager::getJsonFromFile(temp.path().string()).is_null()); // a folder
    // The same file is overwritten on each pass. An empty file, comments, trailing commas, bad
    // UTF-8 and a second value after the first all count as unreadable.
    for (const char* text : {"", "{", "{\"Mix\": 0.5,}", "// c\n{}", "{\"a\": \"\xFF\"}", "{} {}"})
        EXPECT_TRUE(PresetManager::getJsonFromFile(temp.write("bad", text).string()).is_null()) << text;
    EXPECT_EQ(PresetManager::getJsonFromFile(temp.write("good", " {\"Mix\": 0.5}\n").string()),
              Json({{"Mix", 0.5}}));
    // Nesting far deeper than any preset neither throws nor overflows the stack.
    EXPECT_EQ(PresetManager::getJsonFromFile(
                  temp.write("deep", std::string(100000, '[') + std::string(100000, ']')).string())
                  .size(),
              1u);
}

TEST(PresetFile, AFailedWriteReportsFalseAndKeepsWhatWasThere)
{
    TemporaryFolder temp;
    // An ordinary file used below as if it were a folder, so the path beneath it cannot be
    // created.
    const auto blocker = temp.write("blocker", "keep me");
    EXPECT_FALSE(PresetManager::saveJsonToPath(Json{{"Mix", 0.5}}, (blocker / "Keys.krvlvlt").string()));
    EXPECT_EQ(TemporaryFolder::read(blocker), "keep me");
    EXPECT_FALSE(PresetManager::saveJsonToPath(Json{{"Mix", 0.5}}, ""));
    // The parent folder does not exist, and saving does not create it.
    EXPECT_FALSE(
        PresetManager::saveJsonToPath(Json{{"Mix", 0.5}}, (temp.path() / "missing/Keys.krvlvlt").string()));

    // A folder in the target's place is not replaced, and no temporary file is left behind.
    const auto folder = temp.path() / "Folder.krvlvlt";
    temp.write(folder / "inside", "kept");
    EXPECT_FALSE(PresetManager::saveJsonToPath(Json{{"Mix", 0.5}}, folder.string()));
    EXPECT_EQ(TemporaryFolder::read(folder / "inside"), "kept");
    Names left;
    for (const auto& entry : fs::directory_iterator(temp.path()))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    // Byte order puts the capital F ahead of the b.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Names{"Folder.krvlvlt", "blocker"}));
}

TEST(FavoritesFile, IsWrittenInItsExactFormAndReadBack)
{
    Instance instance;
    instance.temp.write(instance.user() / "Keys.krvlvlt");
    instance.temp.write(instance.user() / "Pads/Air.krvlvlt");
    instance.temp.write(instance.user() / "Lead.krvlvlt");
    instance.scan();
    auto& manager = instance.manager;

    ASSERT_TRUE(manager.saveUserData());
    // With no favourites there is no "Favorites" key, and the JSON value that was never filled is
    // written as null.
    EXPECT_EQ(TemporaryFolder::read(instance.favorites()), "null\n");

    for (const char* path : {"Keys.krvlvlt", "Pads/Air.krvlvlt"})
    {
        // A favourite is marked in two places, the flag and the bank named "Favorites"; reading
        // the file back must restore both.
        instance.find(path)->favorite = true;
        instance.find(path)->banks.push_back("Favorites");
    }
    ASSERT_TRUE(manager.saveUserData());
    // Keys was marked first, yet Air is written first: the entries follow the sorted preset list,
    // not the order of marking.
    EXPECT_EQ(TemporaryFolder::read(instance.favorites()), R"({
    "Favorites": [
        {
            "Name": "Air",
            "Type": 2,
            "Path": "Pads/Air.krvlvlt"
        },
        {
            "Name": "Keys",
            "Type": 2,
            "Path": "Keys.krvlvlt"
        }
    ]
}
)");

    // Another instance reads them back onto the same presets.
    Instance other;
    // copy_file does not create folders, so the parent of the favourites file has to be made
    // beforehand.
    fs::create_directories(other.favorites().parent_path());
    fs::copy(instance.temp.path() / "Documents", other.temp.path() / "Documents",
             fs::copy_options::recursive);
    fs::copy_file(instance.favorites(), other.favorites());
    other.scan();
    other.manager.scanFavorites();
    for (const auto* p : other.manager.presets)
    {
        const bool expected = p->path == "Keys.krvlvlt" || p->path == "Pads/Air.krvlvlt";
        EXPECT_EQ(p->favorite, expected) << p->path;
        // The bank must be entered once for a favourite and not at all for the others.
        EXPECT_EQ(std::count(p->banks.begin(), p->banks.end(), "Favorites"), expected ? 1 : 0) << p->path;
    }

    // A favourite whose file is gone is dropped at the next save.
    fs::remove(other.user() / "Keys.krvlvlt");
    // The new scan no longer lists Keys, so its entry in the file has no preset to mark. Saving
    // writes what is marked, which leaves Air alone.
    other.scan();
    other.manager.scanFavorites();
    ASSERT_TRUE(other.manager.saveUserData());
    const auto saved = PresetManager::getJsonFromFile(other.favorites().string());
    ASSERT_EQ(saved["Favorites"].size(), 1u);
    EXPECT_EQ(saved["Favorites"][0]["Path"], "Pads/Air.krvlvlt");
}

TEST(FavoritesFile, MalformedEntriesAreSkippedAndTheOthersStillLoad)
{
    struct Row
    {
        const char* text;
        Names marked;
    };
    // In the first row a type given as a string, a path given as a number and entries that are no
    // objects are skipped, and a type of 1e300 matches nothing. A type of 2.9 counts as 2, and a
    // wrong "Name" does not matter. In the third row the members are the number 2 and a string,
    // neither of which is an entry.
    const Row rows[] = {
        {R"({"Favorites": [
            {"Type": "2", "Path": "Keys.krvlvlt"},
            {"Type": 2, "Path": 5},
            7,
            null,
            {"Type": 1e300, "Path": "Keys.krvlvlt"},
            {"Path": "Lead.krvlvlt"},
            {"Name": 5, "Type": 2.9, "Path": "Lead.krvlvlt"},
            {"Type": 2, "Path": "Pads/Air.krvlvlt", "Extra": [1]}
        ]})",
         {"Lead.krvlvlt", "Pads/Air.krvlvlt"}},
        {R"({"Favorites": {"a": {"Type": 2, "Path": "Keys.krvlvlt"}, "b": 3}})", {"Keys.krvlvlt"}},
        {R"({"Favorites": {"Type": 2, "Path": "Keys.krvlvlt"}})", {}}, // an object's members are the entries
        {R"({"Favorites": null})", {}},
        {R"({"Other": []})", {}},
        {R"([{"Type": 2, "Path": "Keys.krvlvlt"}])", {}},
        {R"({"Favorites": [{"Type": 2, "Path": "Keys.krvlvlt"})", {}}, // not valid JSON
        {"", {}},
    };
    for (const auto& row : rows)
    {
        Instance instance;
        instance.temp.write(instance.user() / "Keys.krvlvlt");
        instance.temp.write(instance.user() / "Lead.krvlvlt");
        instance.temp.write(instance.user() / "Pads/Air.krvlvlt");
        instance.temp.write(instance.favorites(), row.text);
        instance.scan();
        instance.manager.scanFavorites();
        Names marked;
        for (const auto* p : instance.manager.presets)
            if (p->favorite) marked.push_back(p->path);
        // The expected names are in alphabetical order, so the marks are compared as a set,
        // independent of how the manager sorts.
        std::sort(marked.begin(), marked.end());
        EXPECT_EQ(marked, row.marked) << row.text;
    }
}

TEST(PresetManager, SelectAndLoadPresetLoadsOnceUnlessForced)
{
    Instance instance;
    auto& manager = instance.manager;
    auto& mix = numeric(*instance.list, "Mix");
    instance.temp.write(instance.user() / "Keys.krvlvlt", R"({"Categories": ["Lead"], "Mix": 0.75})");
    instance.temp.write(instance.user() / "Gone.krvlvlt", R"({"Mix": 0.5})");
    instance.scan();
    Preset* keys = instance.find("Keys.krvlvlt");
    Preset* gone = instance.find("Gone.krvlvlt");
    ASSERT_TRUE(keys != nullptr && gone != nullptr);

    // Both flags start opposite to what a successful load leaves behind, so the checks below
    // cannot pass by chance.
    manager.stateLoaded = false;
    manager.modified = true;
    manager.selectAndLoadPreset(keys, false);
    EXPECT_EQ(manager.currentPreset, keys);
    // The categories are taken from the preset's file when it loads.
    EXPECT_EQ(manager.currentRecord.categories, Names{"Lead"});
    EXPECT_FALSE(manager.modified);
    EXPECT_TRUE(manager.stateLoaded);
    EXPECT_FLOAT_EQ(mix.getRawValue(), 0.75f);
    EXPECT_EQ(instance.loads.calls, 1);

    // A value the file does not hold, so the next call shows whether the file was applied again.
    // Without force, choosing the current preset does nothing; with force, 0.75 returns and a
    // second load is reported.
    mix.setValue(0.1f);
    manager.selectAndLoadPreset(keys, false); // already current
    EXPECT_FLOAT_EQ(mix.getRawValue(), 0.1f);
    EXPECT_EQ(instance.loads.calls, 1);
    manager.selectAndLoadPreset(keys, true);
    EXPECT_FLOAT_EQ(mix.getRawValue(), 0.75f);
    EXPECT_EQ(instance.loads.calls, 2);

    // A file that cannot be read: the preset becomes current, nothing loads, nothing is reported.
    fs::remove(instance.user() / "Gone.krvlvlt");
    // The preset is still listed although its file is gone. Mix at 0.1 and stateLoaded at false
    // must survive, while modified is cleared because the selection itself goes through.
    mix.setValue(0.1f);
    manager.stateLoaded = false;
    manager.modified = true;
    manager.selectAndLoadPreset(gone, false);
    EXPECT_EQ(manager.currentPreset, gone);
    EXPECT_EQ(manager.currentRecord.name, "Gone");
    EXPECT_FALSE(manager.modified);
    EXPECT_FALSE(manager.stateLoaded);
    EXPECT_FLOAT_EQ(mix.getRawValue(), 0.1f);
    EXPECT_EQ(instance.loads.calls, 2);

    // The built-in default loads the defaults and reports one load.
    manager.selectAndLoadPreset(manager.factoryPresets[0].get(), false);
    EXPECT_FLOAT_EQ(mix.getRawValue(), 0.3f);
    EXPECT_EQ(instance.loads.calls, 3);
    // A null preset is ignored even with force, so the previous one stays current.
    manager.selectAndLoadPreset(nullptr, true);
    EXPECT_EQ(manager.currentPreset, manager.factoryPresets[0].get());
}

TEST(PresetManager, TypedNamesAreCleanedBeforeTheyBecomeFileNames)
{
    // Longer than the limit, which is counted in bytes.
    const std::string longName(150, 'a');
    std::string accented;
    for (int i = 0; i < 60; ++i)
        accented += "é"; // two bytes each: the cap falls inside a character
    struct Row
    {
        std::string typed;
        std::string expected;
    };
    // Separators and other characters that file names cannot hold become '-', control characters
    // vanish, and dots and spaces are trimmed from the ends, so "..\..\evil" loses its first two
    // dots but keeps the inner pair. The limit is 100 bytes: 50 accented characters fit exactly,
    // but after a leading "x" only 49 do, giving 99 bytes, because a character is not split. In
    // the last row the cut leaves a space at the end, which is trimmed as well.
    const Row rows[] = {
        {"Warm Pad", "Warm Pad"},
        {"Grüße", "Grüße"},
        {"AC/DC", "AC-DC"},
        {"..\\..\\evil", "-..-evil"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {"a:b*c?d\"e<f>g|h", "a-b-c-d-e-f-g-h"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"tab\there\n", "tabhere"},
        {"  . spaced .  ", "spaced"},
        {"...", ""},
        {"   ", ""},
        {"", ""},
        {longName, std::string(PresetManager::kMaxPresetNameLength, 'a')},
        {accented, accented.substr(0, 100)},
        {"x" + accented, ("x" + accented).substr(0, 99)},
        {std::string(99, 'a') + " .b", std::string(99, 'a')},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PresetManager::cleanPresetName(row.typed), row.expected) << row.typed;
}
