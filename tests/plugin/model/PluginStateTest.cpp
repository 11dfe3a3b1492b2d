/*
 * Checks how a plugin instance's state is written to bytes and read back, including damaged, oddly
 * typed and very deeply nested data. Most tests build an Instance, move it away from its defaults
 * with change(), then save it or load a text into it. They compare the outcome through snapshot(),
 * which flattens values, preset record and current preset into lines of text. A listener attached
 * to the preset manager records the load notifications, so a test can also tell whether a load was
 * announced.
 */
#include "plugin/model/PluginState.h"

#include "dsp/framework/BoolParameter.h"
#include "dsp/framework/ChoiceParameter.h"
#include "dsp/framework/FloatParameter.h"
#include "dsp/framework/ParameterList.h"
#include "dsp/framework/StateListener.h"
#include "dsp/framework/StringArrayParameter.h"
#include "dsp/framework/StringParameter.h"
#include "plugin/model/PresetManager.h"
#include "plugin/model/StateCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Korvel;
using namespace Korvel::DSP;
using Json = nlohmann::ordered_json;

namespace
{
Nullable<unsigned long> at(unsigned long i)
{
    return Nullable<unsigned long>(i);
}

// The options the Chain parameter can hold. Tests pick them by index: 0 is Delay, 1 is Gate and 2
// is Crush.
std::vector<StringArrayParameter::Value> effects()
{
    return {{at(0), "Delay"}, {at(1), "Gate"}, {at(2), "Crush"}};
}

// Keeps the two flags of each notification in order of arrival, so an empty list means that no
// load was reported.
struct Loads : StateListener
{
    void onStateLoaded(bool clearDsp, bool clearHistory) override
    {
        calls.emplace_back(clearDsp, clearHistory);
    }
    std::vector<std::pair<bool, bool>> calls;
};

// A small instance: one parameter of each kind a preset holds, one that only the state keeps at its
// default, two page selectors (numbered 0 and 2, as the design numbers them) and a system text.
struct Instance
{
    Instance()
    {
        // The order of these calls is the order of the keys in the saved state and of the lines in
        // snapshot(). Tests address some lines by position, so a new parameter here can shift
        // them.
        list->addParameter(std::make_unique<FloatParameter>(
            at(0), "Mix", 0.3f, FloatParameterAttributes(0, 1, ParameterUnit::Percent)));
        list->addParameter(std::make_unique<BoolParameter>(at(1), "Sync", true, BoolParameterAttributes()));
        list->addParameter(std::make_unique<ChoiceParameter>(
            at(2), "Shape", 1, ChoiceParameterAttributes({"Sine", "Saw", "Square"})));
        // A parameter with this flag off gets no key in the saved state, so after a load Zoom is
        // back at 0.5 whatever it was before.
        FloatParameterAttributes stateOnly(0, 1, ParameterUnit::None);
        stateOnly.isSavedInPreset = false;
        list->addParameter(std::make_unique<FloatParameter>(at(3), "Zoom", 0.5f, stateOnly));
        list->addParameter(std::make_unique<StringParameter>(at(4), "Note", "hello"));
        // The default, Gate then Delay, runs against the order of the options, so a list restored
        // in option order would be noticed.
        list->addParameter(std::make_unique<StringArrayParameter>(at(5), "Chain", effects(),
                                                                  std::vector{effects()[1], effects()[0]}));
        // Page 1 is left out, which lets a test use "PageSelector1" as a key that belongs to no
        // parameter.
        for (unsigned long page : {0ul, 2ul})
        {
            auto selector =
                std::make_unique<ChoiceParameter>(at(page), "PageSelector" + std::to_string(page), 0,
                                                  ChoiceParameterAttributes({"One", "Two", "Three"}));
            selector->isUIOnly = true;
            list->addExtraParameter(std::move(selector), page);
        }
        list->addExtraParameter(std::make_unique<StringParameter>(at(3), "Theme", "dark"), 3);

        presets.addPreset(Preset::User, "Warm", "", "Warm.fxt", {});
        presets.sortPresets();
        presets.loadDefaultPreset();
        // Attached last, so that nothing the setup reports ends up in loads.calls.
        presets.stateListener = &loads;
    }

    // The cast result is dereferenced directly, so the ID must name a numeric parameter. Page
    // selectors are found this way too; texts and the chain have their own accessors.
    Parameter& value(const char* id) { return *dynamic_cast<Parameter*>(list->getParameter(id)); }
    StringParameter& text(const char* id) { return *dynamic_cast<StringParameter*>(list->getParameter(id)); }
    StringArrayParameter& chain() { return *list->stringArrayParameters.front(); }

    // Every value the state keeps, in one comparable list.
    std::vector<std::string> snapshot()
    {
        // Numeric parameters come first, then the page selectors, the texts and one line per chain
        // entry, with the record and the current preset last. Tests rely on Zoom being at index 3
        // and on the final two lines.
        std::vector<std::string> all;
        for (auto* p : list->parameters)
            all.push_back(p->ID + "=" + std::to_string(p->getRawValue()));
        for (auto* p : list->extraParameters)
            all.push_back(p->ID + "=" + std::to_string(p->getRawValue()));
        for (auto* s : list->stringParameters)
            all.push_back(s->ID + "=" + s->value);
        for (auto* s : list->extraStringParameters)
            all.push_back(s->ID + "=" + s->value);
        for (const auto& t : chain().valueTexts)
            all.push_back("Chain " + t);
        // The last field is the manager's modified flag as 0 or 1; historyModified is not part of
        // the snapshot. An unmodified Warm reads "record Warm|Warm.fxt|2|0".
        const auto& r = presets.currentRecord;
        all.push_back("record " + r.name + "|" + r.path + "|" + std::to_string(r.type) + "|" +
                      std::to_string(presets.modified));
        all.push_back(std::string("current ") +
                      (presets.currentPreset ? presets.currentPreset->name : "none"));
        return all;
    }

    // Away from every default, with the user preset current.
    void change()
    {
        // Each new value differs from its default, so a value that was reset can be told from one
        // that was left alone. The two page selectors also get different values, which would
        // reveal a mix-up between them.
        value("Mix").setValue(0.75f);
        value("Sync").setValue(0.0f);
        value("Shape").setValue(2.0f);
        value("Zoom").setValue(0.9f);
        value("PageSelector0").setValue(1.0f);
        value("PageSelector2").setValue(2.0f);
        text("Note").setValue("bye");
        text("Theme").setValue("light");
        chain().setValues({effects()[2]});
        // Makes Warm the current preset and fills the record from it, while the values set above
        // stay as they are.
        presets.selectPreset("Warm.fxt", Preset::User);
    }

    // Passes the length along with the pointer, so zero bytes inside the text reach the loader.
    bool load(const std::string& text) { return PluginState::load(text.data(), text.size(), presets); }

    // Must stay ahead of presets, whose initialiser uses it, because members are built in the
    // order of their declaration.
    std::shared_ptr<ParameterList> list = std::make_shared<ParameterList>(6);
    PresetManager presets{list, "fxt", {}};
    Loads loads;
};

// An ordered_json object iterates in insertion order, so the result shows the order in which the
// keys were written.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}
} // namespace

TEST(PluginState, HoldsThePresetThenTheRecordThenTheSystemParametersInOrder)
{
    Instance a;
    a.change();
    // Gives the preset part a "Categories" entry, which has to come before the parameters.
    a.presets.currentRecord.categories = {"Ambient"};
    const Json json = PluginState::toJson(a.presets);

    // Zoom is absent because presets leave it out. The three system parameters follow their
    // positions 0, 2 and 3, although two are choices and one is a text.
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"Categories", "Mix", "Sync", "Shape", "Note", "Chain",
                                                      "Preset", "PageSelector0", "PageSelector2", "Theme"}));
    EXPECT_EQ(keysOf(json["Preset"]), (std::vector<std::string>{"Name", "Path", "Type", "Modified"}));
    EXPECT_EQ(json["Preset"]["Name"], "Warm");
    EXPECT_EQ(json["Preset"]["Path"], "Warm.fxt");
    EXPECT_TRUE(json["Preset"]["Type"].is_number_unsigned());
    EXPECT_EQ(json["Preset"]["Type"], 2u);
    // A page is a raw value, written as a floating-point number.
    EXPECT_TRUE(json["PageSelector2"].is_number_float());
    EXPECT_EQ(json["PageSelector2"].dump(), "2.0");
    EXPECT_EQ(json["Theme"], "light");

    // "Modified": either flag.
    for (const auto& [modified, history] :
         {std::pair{false, false}, {true, false}, {false, true}, {true, true}})
    {
        a.presets.modified = modified;
        a.presets.historyModified = history;
        EXPECT_EQ(PluginState::toJson(a.presets)["Preset"]["Modified"], modified || history);
    }

    // The bytes: the compact text behind a UTF-16LE mark, ending with the object's last unit.
    a.presets.modified = a.presets.historyModified = false;
    const auto bytes = PluginState::save(a.presets);
    // The smallest possible state has six bytes, two for the mark and two for each brace. The
    // check also guards the indexing below.
    ASSERT_GE(bytes.size(), 6u);
    // FF FE announces the low byte first, so 7B 00 is the opening brace. The last two bytes
    // checked below are the closing brace, which rules out a zero unit after the text.
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4)),
              (std::vector<std::uint8_t>{0xFF, 0xFE, 0x7B, 0x00}));
    EXPECT_EQ(bytes[bytes.size() - 2], 0x7D);
    EXPECT_EQ(bytes[bytes.size() - 1], 0x00);
    EXPECT_EQ(StateCodec::decode(bytes.data(), bytes.size()), PluginState::toJson(a.presets).dump());
}

TEST(PluginState, RoundTripRestoresEveryValueAndFindsThePresetUnmodified)
{
    Instance a;
    a.change();
    a.presets.modified = true;
    const auto expected = [&]
    {
        // Taken while modified is still true, so without the correction the record line would end
        // in 1, and Zoom would read 0.9, the value change() gave it.
        auto s = a.snapshot();
        // Found again, so shown unmodified; the state-only value is not in the state.
        s[3] = "Zoom=0.500000";
        s[s.size() - 2] = "record Warm|Warm.fxt|2|0";
        return s;
    }();
    const auto bytes = PluginState::save(a.presets);

    // A new instance lists Warm too, so the stored path and type lead to a listed preset.
    Instance b;
    ASSERT_TRUE(PluginState::load(bytes.data(), bytes.size(), b.presets));
    EXPECT_EQ(b.snapshot(), expected);
    // One load gives exactly one notification, with both flags set.
    EXPECT_EQ(b.loads.calls, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_TRUE(b.presets.stateLoaded);
}

TEST(PluginState, APresetNoLongerListedKeepsTheStoredRecord)
{
    Instance a;
    a.change();
    // The last character takes four bytes in UTF-8 and a surrogate pair in UTF-16, so the name
    // also tests the conversion in both directions.
    a.presets.currentRecord = Preset(Preset::User, "Gone \xF0\x9F\x8E\xB8", "Old/Gone.fxt", {}, {});
    a.presets.currentPreset = nullptr;
    a.presets.modified = true;
    const auto bytes = PluginState::save(a.presets);

    Instance b;
    ASSERT_TRUE(PluginState::load(bytes.data(), bytes.size(), b.presets));
    // No listed preset has this path. The record from the state therefore stands as stored, and
    // its modified flag is kept instead of being cleared as for a found preset.
    EXPECT_EQ(b.presets.currentPreset, nullptr);
    EXPECT_EQ(b.presets.currentRecord.name, "Gone \xF0\x9F\x8E\xB8");
    EXPECT_EQ(b.presets.currentRecord.path, "Old/Gone.fxt");
    EXPECT_EQ(b.presets.currentRecord.type, Preset::User);
    EXPECT_TRUE(b.presets.modified);
    EXPECT_EQ(b.value("Mix").getRawValue(), 0.75f);
}

TEST(PluginState, ANameThatIsNotUtf8IsSavedReplacedInsteadOfThrowing)
{
    // A preset found under a file name that is not UTF-8 (possible on some file systems).
    Instance a;
    a.presets.currentRecord = Preset(Preset::User,
                                     "Bad\xFF"
                                     "name",
                                     "Bad.fxt", {}, {});
    a.presets.currentPreset = nullptr;
    std::vector<std::uint8_t> bytes;
    // By default nlohmann's dump throws on invalid UTF-8, so saving has to ask for replacement.
    ASSERT_NO_THROW(bytes = PluginState::save(a.presets));

    Instance b;
    ASSERT_TRUE(PluginState::load(bytes.data(), bytes.size(), b.presets));
    // The single bad byte comes back as EF BF BD, the UTF-8 form of the replacement character
    // U+FFFD, with the text around it intact.
    EXPECT_EQ(b.presets.currentRecord.name, "Bad\xEF\xBF\xBDname");
}

TEST(PluginState, DataThatDoesNotParseChangesNothingAndTellsNobody)
{
    // Parsing is strict: text after the value, comments and trailing commas are refused. The last
    // case states its length of 6, since a string built from the literal alone would end at the
    // first zero byte.
    const std::string cases[] = {
        "",
        "{",
        "{} x",
        "{}{}",
        "// note\n{}",
        "{\"Mix\": 0.1,}",
        "{\"Note\": \"\xFF\"}",               // not UTF-8
        "\xFF\xFE{",                          // the mark and half a unit
        std::string("\xFF\xFE\x00\x00{}", 6), // ends at the zero unit, before the object
    };
    for (const auto& text : cases)
    {
        Instance a;
        // Away from the defaults, so a load that reset the values before it failed would show up
        // in the comparison.
        a.change();
        const auto before = a.snapshot();
        EXPECT_FALSE(a.load(text)) << text;
        EXPECT_EQ(a.snapshot(), before) << text;
        EXPECT_TRUE(a.loads.calls.empty()) << text;
    }
    Instance a;
    a.change();
    const auto before = a.snapshot();
    // A null pointer with no length is tried separately, because the data() of an empty string is
    // not null.
    EXPECT_FALSE(PluginState::load(nullptr, 0, a.presets));
    EXPECT_EQ(a.snapshot(), before);
}

TEST(PluginState, ARootThatIsNoObjectGivesDefaultsAndKeepsTheRecord)
{
    // Defaults throughout, the string array emptied (as a preset without its entry).
    Instance fresh;
    auto defaults = fresh.snapshot();
    // Loading without a "Chain" entry empties the list instead of restoring Gate and Delay, so
    // those lines must not be expected.
    std::erase_if(defaults, [](const std::string& s) { return s.rfind("Chain ", 0) == 0; });
    // Drops the record and current preset of the fresh instance; each pass below appends those of
    // the changed one.
    defaults.resize(defaults.size() - 2);

    for (const std::string text : {"[]", "[{\"Mix\": 0.1}]", "3", "null", "\"Preset\"", "true"})
    {
        Instance a;
        a.change();
        auto expected = defaults;
        const auto before = a.snapshot();
        expected.insert(expected.end(), before.end() - 2, before.end()); // the record and the current preset
        // These texts are all valid JSON, so the load counts as successful, unlike that of text
        // which does not parse.
        EXPECT_TRUE(a.load(text)) << text;
        EXPECT_EQ(a.snapshot(), expected) << text;
        EXPECT_EQ(a.loads.calls.size(), 1u) << text;
    }
}

TEST(PluginState, WrongTypesReadAsDefaults)
{
    Instance a;
    a.change();
    // change() had set PageSelector0 to 1, so the 0 expected below shows that the string "1" was
    // neither converted nor skipped: the parameter went back to its default.
    ASSERT_TRUE(a.load(R"({"Mix": 0.75, "PageSelector0": "1", "PageSelector2": 2, "Theme": 5,
                           "Preset": {"Name": 5, "Path": true, "Type": "2", "Modified": 1}})"));
    EXPECT_EQ(a.value("PageSelector0").getRawValue(), 0.0f);
    EXPECT_EQ(a.value("PageSelector2").getRawValue(), 2.0f); // an integer is a number
    EXPECT_EQ(a.text("Theme").value, "dark");
    // The empty record: path "" of type 0 is the built-in default, which is listed, so it is current.
    ASSERT_NE(a.presets.currentPreset, nullptr);
    EXPECT_EQ(a.presets.currentPreset->type, Preset::BuiltIn);
    EXPECT_FALSE(a.presets.modified);

    // Each key is read alone: an absent one keeps the record's field; a number of any kind is a type.
    // A found preset replaces the record with its own.
    struct Case
    {
        const char* preset;
        std::string name;
        std::int32_t type;
        bool found;
    };
    // Each case starts with the record Warm, Warm.fxt, 2. A type of 2.9 is cut to 2 and still
    // finds Warm, while 1e20 is held at the largest 32-bit value and finds nothing. A name of null
    // is present but of the wrong type, so it becomes empty. "Other" on its own keeps the path and
    // type, so Warm is found and its own name wins.
    const Case cases[] = {
        {R"({"Type": 2.9})", "Warm", 2, true},
        {R"({"Type": -5})", "Warm", -5, false},
        {R"({"Type": 1e20})", "Warm", std::numeric_limits<std::int32_t>::max(), false},
        {R"({"Type": -1e20})", "Warm", std::numeric_limits<std::int32_t>::min(), false},
        {R"({"Type": 18446744073709551615})", "Warm", std::numeric_limits<std::int32_t>::max(), false},
        {R"({"Name": "Other", "Path": "Gone.fxt"})", "Other", 2, false},
        {R"({"Name": null, "Path": "Gone.fxt"})", "", 2, false},
        {R"({"Name": "Other"})", "Warm", 2, true},
        {R"([1, 2])", "Warm", 2, true}, // not an object: the record stays, the preset is looked up again
    };
    for (const auto& c : cases)
    {
        // change() makes Warm current before the load, which supplies the fields that a case does
        // not mention.
        Instance b;
        b.change();
        ASSERT_TRUE(b.load(std::string("{\"Preset\": ") + c.preset + "}")) << c.preset;
        EXPECT_EQ(b.presets.currentRecord.name, c.name) << c.preset;
        EXPECT_EQ(b.presets.currentRecord.type, c.type) << c.preset;
        EXPECT_EQ(b.presets.currentPreset != nullptr, c.found) << c.preset;
    }
}

TEST(PluginState, AStateWithoutPresetKeepsTheCurrentPreset)
{
    Instance a;
    a.change();
    // Set beforehand to show that no lookup takes place: finding the preset again would have
    // cleared the flag.
    a.presets.modified = true;
    ASSERT_TRUE(a.load(R"({"Mix": 0.5})"));
    EXPECT_EQ(a.value("Mix").getRawValue(), 0.5f);
    ASSERT_NE(a.presets.currentPreset, nullptr);
    EXPECT_EQ(a.presets.currentPreset->name, "Warm");
    EXPECT_TRUE(a.presets.modified);
}

TEST(PluginState, AnUnknownKeyReadsLikeItsAbsence)
{
    Instance a;
    Instance b;
    a.change();
    b.change();
    ASSERT_TRUE(a.load(R"({"Mix": 0.5, "PageSelector2": 1.0})"));
    // The 0.9 sits inside an unknown object and must not reach Mix, and no parameter answers to
    // PageSelector1. Everything else matches the text given to the first instance.
    ASSERT_TRUE(b.load(R"({"Mix": 0.5, "Bogus": {"Mix": 0.9}, "PageSelector2": 1.0, "PageSelector1": 2})"));
    EXPECT_EQ(a.snapshot(), b.snapshot());
}

TEST(PluginState, DeeplyNestedDataLoadsWithoutExhaustingTheStack)
{
    // Deep enough that a copy of the parsed document, which recurses per level, overflows the stack.
    constexpr std::size_t kDepth = 500000;
    // Chain is read as a parameter of the preset and Preset as the record, so the deep value is
    // met in both places.
    for (const char* key : {"Chain", "Preset"})
    {
        Instance a;
        a.change();
        const std::string text = std::string("{\"Mix\": 0.5, \"") + key + "\": " + std::string(kDepth, '[') +
                                 std::string(kDepth, ']') + "}";
        EXPECT_TRUE(a.load(text)) << key;
        EXPECT_EQ(a.value("Mix").getRawValue(), 0.5f) << key;
    }
}

// The state's own parse builds what nlohmann's parse builds: members in their order, the first place and
// the last value of equal keys at every level, and nothing where the text is not exactly one JSON value.
TEST(PluginState, ParseBuildsWhatTheLibraryParseBuilds)
{
    // In the case with a repeated "b", that key stays first but takes the value 3, and "a" stays
    // second with the later object. The inner "x" likewise keeps its place before "y" and becomes
    // [1,2].
    const std::string cases[] = {
        "{}",
        "[]",
        "0.5",
        "\"text\"",
        "null",
        R"({"Mix": 0.5, "Time": 250, "Sync": true, "Name": "A \"quoted\" \u00e9 name", "Low": -3, "Big": 18446744073709551615})",
        R"({"b": 1, "a": 2, "b": 3, "c": {"x": 1, "y": 2, "x": [1, 2]}, "a": {"deep": true}})",
        R"({"k": 1, "k": 2, "k": 3})",
        R"([{"a": 1, "a": 2}, {"b": [], "b": {}, "c": null}, [[{"d": 1, "e": 2, "d": 3}]]])",
        R"({"Preset": {"Name": "N", "Path": "P", "Type": 2, "Modified": false, "Name": "M"}, "Categories": ["x", "y"]})",
        R"({"e": 1e3, "f": -0.0, "g": 1.5E-7, "h": 12345678901234567890})",
        "  {\"spaced\" :\t[ 1 ,2 ]\n}  ",
        "",
        "{",
        "{} x",
        "{}{}",
        "// note\n{}",
        "{\"Mix\": 0.1,}",
        "{\"Note\": \"\xFF\"}",
        "{\"a\": 1, \"a\": }",
        "[1, 2",
    };
    for (const auto& text : cases)
    {
        // The last two arguments turn exceptions and comments off, so invalid text gives a
        // discarded value that can be compared.
        const Json expected = Json::parse(text, nullptr, false, false);
        const Json parsed = PluginState::parse(text);
        ASSERT_EQ(parsed.is_discarded(), expected.is_discarded()) << text;
        // Comparing the dumped text also tells 2 from 2.0 and shows the order of members.
        if (!expected.is_discarded()) EXPECT_EQ(parsed.dump(), expected.dump()) << text;
    }
}
