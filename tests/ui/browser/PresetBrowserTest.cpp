/*
 * Works the preset browser as a user would, with clicks, keys and typed text, and reads the
 * outcome from its lists and buttons, from the preset manager and from the files on disk. The
 * fixture writes its preset files first, scans them and only then builds the browser. The undo
 * history serves as a probe in many tests: a load or a successful save empties it, so a step that
 * survives an action shows that neither took place. A test that calls build() again has to fetch
 * its references to dialogs and fields afresh.
 */
#include "ui/browser/BrowserTestKit.h"

#include "dsp/framework/Parameter.h"
#include "plugin/model/PresetBank.h"
#include "ui/support/MessageLoop.h"

#include <algorithm>

namespace Korvel::Test
{
namespace
{
namespace fs = std::filesystem;

const juce::Colour kBlue(0xFF00B8F8);
const juce::Colour kRed(0xFFFF6759);
const juce::Colour kLightGrey(0xFF5C5C5C);
const juce::Colour kSelection(0xFF007AA5);

// Two factory presets ("Bright" in the folder bank "Pads", "Keys" in "Factory") and three user presets
// ("Alpha", "Beta", "Kept" in the folder bank "Mine"), "Beta" a favourite; the browser built over them.
struct Browser : BrowserFixture
{
    Browser()
    {
        writeFactoryPreset("Pads/Bright.fxt");
        writeFactoryPreset("Factory/Keys.fxt");
        writeUserPreset("Alpha.fxt");
        writeUserPreset("Beta.fxt");
        writeUserPreset("Mine/Kept.fxt");
        rescan();
        // A favourite carries both the flag and the bank "Favorites". Saving the user data puts it
        // on disk, where the scan after a save or a delete can find it again.
        find("Beta")->favorite = true;
        find("Beta")->banks.push_back("Favorites");
        EXPECT_TRUE(presets().saveUserData());
        build();
        // Counts as a visibility change already, so tests compare `visibilityChanges` with a value
        // taken at their start.
        browser->setVisible(true);
    }

    // The row under the present bank and search, so it has to be asked for again after each change
    // of the filter. -1 means not listed, the same value JUCE's getLastRowSelected() gives for no
    // selection.
    int rowOf(const std::string& name)
    {
        const auto listed = names(*browser->presetsModel);
        const auto found = std::find(listed.begin(), listed.end(), name);
        return found == listed.end() ? -1 : static_cast<int>(found - listed.begin());
    }
    // Unlike rowOf(), an unknown name gives the number of banks, one past the last row.
    int bankRowOf(const std::string& name)
    {
        const auto listed = names(*browser->banksModel);
        return static_cast<int>(std::find(listed.begin(), listed.end(), name) - listed.begin());
    }
    // The search field's text, a keystroke at a time; each change reaches the browser asynchronously.
    void type(const juce::String& text)
    {
        auto& field = browser->getSearchField();
        for (const auto c : text)
        {
            field.insertTextAtCaret(juce::String::charToString(c));
            runMessageLoopFor(20);
        }
    }
    // Goes through a click on the row, so the preset is loaded as it is for a user. The name must
    // be listed under the present filter.
    void select(const std::string& name)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name;
        clickRow(*browser->presetsList, row);
    }
    std::string current()
    {
        return presets().currentPreset != nullptr ? presets().currentPreset->name : "<none>";
    }
    UI::SystemButtonControl& saveButton() { return *browser->getButtons().saveButton; }
    UI::SystemButtonControl& deleteButton() { return *browser->getButtons().deleteButton; }
    UI::SystemButtonControl& saveAsButton() { return *browser->getButtons().saveAsButton; }
    void confirm() { click(browser->getConfirmDialog().actionButton.getButton()); }
    // -1 stands for a file that cannot be read or has no "Gain". It can't be mistaken for the 0.5
    // or 0.75 that edit() sets.
    float gainIn(const fs::path& file)
    {
        const auto json = DSP::PresetManager::getJsonFromFile(file.string());
        return json.is_object() && json.contains("Gain") ? json["Gain"].get<float>() : -1.0f;
    }
    float gain() { return processor.getCore().getParameterList()->parameters.at(Gain)->getRawValue(); }
    // Every preset file below the temporary folder that is not in the user or factory folder.
    std::vector<fs::path> strayPresetFiles()
    {
        std::vector<fs::path> stray;
        for (const auto& entry : fs::recursive_directory_iterator(temp.path()))
        {
            const auto path = entry.path();
            const auto inside = [&](const fs::path& folder)
            {
                // Compares the paths as text, without touching the disk. A path outside the folder
                // starts with "..": "t/x.fxt" seen from "t/user" is "../x.fxt".
                const auto relative = path.lexically_relative(folder);
                return !relative.empty() && *relative.begin() != "..";
            };
            // The name only has to contain "fxt", so a leftover such as "x.fxt.tmp" is found as
            // well.
            if (entry.is_regular_file() && !inside(userFolder()) && !inside(factoryFolder()) &&
                path.filename().string().find("fxt") != std::string::npos)
                stray.push_back(path);
        }
        return stray;
    }
};

TEST_F(Browser, BuildsItsButtonsFieldListsAndDialogsHidden)
{
    // Built while no preset is current (a host restored a record that names none), so no row selection
    // has set the buttons yet.
    presets().currentPreset = nullptr;
    build();
    struct Row
    {
        UI::SystemButtonControl* button;
        const char* title;
        const char* text;
        juce::Colour colour;
        float activity;
    };
    // Save and Delete look inactive here, because without a current preset there is no user preset
    // to act on.
    for (const auto& row : {Row{&saveButton(), "Save preset", "Save", kBlue, 0.0f},
                            Row{&saveAsButton(), "Save preset as", "Save as...", kBlue, 1.0f},
                            Row{&deleteButton(), "Delete preset", "Delete", kRed, 0.0f},
                            Row{browser->getButtons().doneButton.get(), "Done", "Done", kLightGrey, 1.0f}})
    {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(row.button->getButton().getTitle(), row.title);
        EXPECT_EQ(row.button->getSkinData().texts, std::vector<juce::String>{row.text});
        EXPECT_EQ(row.button->getControlColour(), row.colour);
        EXPECT_EQ(row.button->getActivity(), row.activity);
        // Inactive-looking Save and Delete still take clicks: they act on the current preset.
        EXPECT_TRUE(row.button->getButton().isEnabled());
    }
    // A current preset that is not a user preset: its row is selected, which disables them.
    presets().currentPreset = find("Keys");
    build();
    // The new browser selects the row of the manager's current preset by itself; no click has
    // taken place.
    EXPECT_EQ(browser->presetsList->getLastRowSelected(), rowOf("Keys"));
    EXPECT_FALSE(saveButton().getButton().isEnabled());
    EXPECT_FALSE(deleteButton().getButton().isEnabled());
    // A user preset: active.
    presets().currentPreset = find("Kept");
    build();
    EXPECT_EQ(saveButton().getActivity(), 1.0f);
    EXPECT_TRUE(deleteButton().getButton().isEnabled());
    EXPECT_EQ(current(), "Kept");

    auto& field = browser->getSearchField();
    EXPECT_EQ(field.getName(), "Search bar");
    EXPECT_EQ(field.getTitle(), "Search...");
    EXPECT_EQ(field.getTextToShowWhenEmpty(), "Search...");
    EXPECT_TRUE(field.getText().isEmpty());
    for (auto* list : {browser->banksList.get(), browser->presetsList.get()})
    {
        EXPECT_EQ(list->getVerticalScrollBar().findColour(juce::ScrollBar::thumbColourId), kSelection);
        EXPECT_EQ(list->findColour(juce::ListBox::backgroundColourId), juce::Colours::transparentBlack);
    }

    // Back to front: the panel, the veil, the confirmation, the save-as dialog; only the panel shows.
    const std::vector<juce::Component*> children{&browser->getContentPanel(), &browser->getVeil(),
                                                 &browser->getConfirmDialog(), &browser->getSaveAsDialog()};
    ASSERT_EQ(browser->getNumChildComponents(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(browser->getChildComponent(k), children[static_cast<std::size_t>(k)]) << k;
    EXPECT_TRUE(browser->getContentPanel().isVisible());
    EXPECT_FALSE(browser->getVeil().isVisible());
    EXPECT_FALSE(browser->getConfirmDialog().isVisible());
    EXPECT_FALSE(browser->getSaveAsDialog().isVisible());
    // This product declares no categories, so neither the browser nor the dialog makes a selector.
    EXPECT_EQ(browser->getCategorySelector(), nullptr);
    EXPECT_EQ(browser->getSaveAsDialog().getCategorySelector(), nullptr);

    // The banks in their order: fixed ones, "Factory", the folders by name.
    EXPECT_EQ(names(*browser->banksModel),
              (std::vector<std::string>{"All", "User", "Favorites", "Factory", "Mine", "Pads"}));
}

TEST_F(Browser, AnEmptySearchFieldShowsItsPromptInStandardGrey)
{
    const auto image = paintOnce(browser->getSearchField());
    // Pixels are counted by exact colour, one count for the prompt's grey and one for the colour
    // of typed text.
    int grey = 0;
    int text = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            grey += image.getPixelAt(x, y) == juce::Colour(0xFF808080) ? 1 : 0;
            text += image.getPixelAt(x, y) == juce::Colour(0xFFF8F8F8) ? 1 : 0;
        }
    // Smoothed glyph edges match neither colour, so only the solid parts of the letters count and
    // the bound is kept low.
    EXPECT_GT(grey, 20);
    EXPECT_EQ(text, 0);
    // On the field's dark plate.
    EXPECT_EQ(image.getPixelAt(image.getWidth() - 20, image.getHeight() / 2), juce::Colour(0xFF2E2E2E));
}

// Not a test of the fixture above, whose constructor already shows the browser. The processor is
// declared before the browser, because the browser works on the manager that the processor owns.
TEST(PresetBrowserAlone, StartsHidden)
{
    TemporaryFolder temp;
    FixtureProcessor processor(foldersBelow(temp.path().string()));
    UI::PresetBrowser browser(processor.getCore().getPresetManager());
    EXPECT_FALSE(browser.isVisible());
}

TEST_F(Browser, LaysOutAt1200By566)
{
    // A margin of 7 on each side: 7 + 1186 + 7 = 1200 and 7 + 552 + 7 = 566.
    EXPECT_EQ(browser->getContentPanel().getBounds(), juce::Rectangle<int>(7, 7, 1186, 552));
    // Bounds are relative to the parent, so the four buttons count from the left of their strip.
    // Each takes a quarter of it, 711 / 4 = 177.75, and the positions are truncated: 0, 177, 355
    // (from 355.5) and 533 (from 533.25).
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected{
        {&browser->getSearchField(), {0, 0, 1186, 32}},
        {browser->banksList.get(), {0, 35, 354, 474}},
        {browser->presetsList.get(), {357, 35, 828, 474}},
        {&browser->getButtons(), {237, 513, 711, 38}},
        {&saveButton(), {0, 0, 177, 38}},
        {&saveAsButton(), {177, 0, 177, 38}},
        {&deleteButton(), {355, 0, 177, 38}},
        {browser->getButtons().doneButton.get(), {533, 0, 177, 38}},
        {&browser->getVeil(), {0, 0, 1200, 566}},
        // 2d x d with d = 8 x 12 units, centred.
        {&browser->getConfirmDialog(), {429, 198, 341, 171}},
        {&browser->getSaveAsDialog(), {429, 198, 341, 171}},
    };
    for (const auto& [component, bounds] : expected)
    {
        SCOPED_TRACE(component->getName());
        EXPECT_EQ(component->getBounds(), bounds);
    }
    EXPECT_EQ(browser->presetsList->getRowHeight(), 32);
    EXPECT_EQ(browser->banksList->getRowHeight(), 32);
    EXPECT_FLOAT_EQ(browser->getSearchField().getFont().getHeight(), skin.getTitleFont().getHeight());

    // The panel: a grey rounded plate inset by the margin.
    const auto image = paintOnce(*browser);
    // Halfway down the left edge: x = 1 is still in the clear margin, while x = 5 is on the plate,
    // which reaches further out than the content panel at 7.
    EXPECT_EQ(image.getPixelAt(1, 283).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 283), kLightGrey);
    // The lists' dark plates lie on it (below the last preset row).
    EXPECT_EQ(image.getPixelAt(7 + 700, 7 + 35 + 400), juce::Colour(0xFF2E2E2E));
    EXPECT_EQ(image.getPixelAt(7 + 300, 7 + 35 + 400), juce::Colour(0xFF2E2E2E));

    // Too small for its margins: nothing negative, nothing thrown.
    for (const auto& size : {juce::Rectangle<int>(0, 0, 10, 10), juce::Rectangle<int>()})
    {
        browser->setBounds(size);
        EXPECT_GE(browser->getContentPanel().getWidth(), 0);
        EXPECT_TRUE(paintOnce(*browser).isValid());
    }
}

TEST_F(Browser, FiltersByBankAndByEveryKeystrokeOfTheSearch)
{
    // At first no bank is highlighted and "All" is listed.
    EXPECT_EQ(browser->banksList->getNumSelectedRows(), 0);
    // "Default" leads and the others follow by name, whatever their bank or type.
    EXPECT_EQ(names(*browser->presetsModel),
              (std::vector<std::string>{"Default", "Alpha", "Beta", "Bright", "Kept", "Keys"}));

    select("Alpha");
    edit(); // a load would empty the history
    ASSERT_EQ(historySteps(), 1);

    struct Step
    {
        const char* bank;
        std::vector<std::string> listed;
        bool currentSelected;
    };
    // "Alpha" lies directly in the user folder, so "User" is the only one of these four banks that
    // lists it.
    for (const auto& step : {Step{"Favorites", {"Beta"}, false}, Step{"Pads", {"Bright"}, false},
                             Step{"User", {"Alpha", "Beta", "Kept"}, true}, Step{"Mine", {"Kept"}, false}})
    {
        SCOPED_TRACE(step.bank);
        clickRow(*browser->banksList, bankRowOf(step.bank));
        // The choice is stored in the manager, and the list shows what the manager lets through.
        EXPECT_EQ(presets().selectedBank->name, step.bank);
        EXPECT_EQ(browser->banksList->getLastRowSelected(), bankRowOf(step.bank));
        EXPECT_EQ(names(*browser->presetsModel), step.listed);
        // The current preset's row again where it is listed, without a reload.
        EXPECT_EQ(browser->presetsList->getLastRowSelected(), step.currentSelected ? rowOf("Alpha") : -1);
        EXPECT_EQ(current(), "Alpha");
        EXPECT_EQ(historySteps(), 1);
    }

    // Back to the full list, so that the search alone does the filtering from here on.
    clickRow(*browser->banksList, bankRowOf("All"));
    type("k");
    EXPECT_EQ(names(*browser->presetsModel), (std::vector<std::string>{"Kept", "Keys"}));
    // A capital on purpose: the text is stored as typed, but "kE" matches "Kept" and "Keys"
    // regardless of case.
    type("E");
    EXPECT_EQ(presets().searchText, "kE");
    EXPECT_EQ(names(*browser->presetsModel), (std::vector<std::string>{"Kept", "Keys"}));
    type("p");
    EXPECT_EQ(names(*browser->presetsModel), (std::vector<std::string>{"Kept"}));
    // The current preset is not listed: no row stays highlighted on another preset.
    EXPECT_EQ(browser->presetsList->getNumSelectedRows(), 0);

    browser->getSearchField().selectAll();
    // With everything selected, one backspace clears the field in a single change. The key is
    // handed to the field directly, so it needs no keyboard focus.
    browser->getSearchField().keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    runMessageLoopFor(20);
    EXPECT_EQ(presets().searchText, "");
    EXPECT_EQ(names(*browser->presetsModel).size(), 6u);
    EXPECT_EQ(browser->presetsList->getLastRowSelected(), rowOf("Alpha"));
    // Still the step from the start: through all the filtering, the row of "Alpha" was selected
    // again without loading the preset.
    EXPECT_EQ(historySteps(), 1);
}

TEST_F(Browser, SelectingLoadsAndSetsSaveAndDeleteForUserPresetsOnly)
{
    struct Row
    {
        const char* name;
        bool user;
    };
    for (const auto& row :
         {Row{"Alpha", true}, Row{"Bright", false}, Row{"Kept", true}, Row{"Default", false}})
    {
        SCOPED_TRACE(row.name);
        // Gives the history a step, so that finding it empty after the selection proves a load.
        edit();
        ASSERT_GT(historySteps(), 0);
        select(row.name);
        EXPECT_EQ(current(), row.name);
        EXPECT_EQ(historySteps(), 0); // loaded
        // Both the look and the response to clicks follow the type: "Default" and the factory
        // preset "Bright" switch them off alike.
        for (auto* button : {&saveButton(), &deleteButton()})
        {
            EXPECT_EQ(button->getActivity(), row.user ? 1.0f : 0.0f);
            EXPECT_EQ(button->getButton().isEnabled(), row.user);
        }
    }

    // The arrow keys move through the presets, each move loading.
    browser->presetsList->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(current(), "Alpha");
    browser->presetsList->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(current(), "Beta");
}

TEST_F(Browser, ADoubleClickOnTheCurrentPresetReloadsItAndCloses)
{
    select("Alpha");
    edit();
    const float edited = gain();
    const int changes = visibilityChanges;

    // On a bank nothing happens.
    doubleClickRow(*browser->banksList, bankRowOf("User"));
    EXPECT_TRUE(browser->isVisible());

    doubleClickRow(*browser->presetsList, rowOf("Alpha"));
    EXPECT_FALSE(browser->isVisible());
    // One change for the closing; the double click on the bank added none.
    EXPECT_EQ(visibilityChanges, changes + 1);
    EXPECT_EQ(historySteps(), 0);
    EXPECT_NE(gain(), edited); // the edit is discarded
    EXPECT_EQ(current(), "Alpha");
}

TEST_F(Browser, OverwriteWritesTheCurrentUserPresetAndSelectsItAgain)
{
    select("Alpha");
    edit();
    const float edited = gain();
    const auto file = userFolder() / "Alpha.fxt";
    // The file has to differ from the edited value beforehand, or finding that value in it later
    // would prove nothing.
    ASSERT_NE(gainIn(file), edited);

    click(saveButton().getButton());
    auto& dialog = browser->getConfirmDialog();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_TRUE(browser->getVeil().isVisible());
    // Save and Delete share one dialog, and the action tells which of them opened it.
    EXPECT_EQ(dialog.getAction(), UI::ConfirmDialog::overwriteAction);
    confirm();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(browser->getVeil().isVisible());
    // The value in the file is the edited one, so the save took the present parameters and did not
    // load the old ones first.
    EXPECT_EQ(gainIn(file), edited);
    EXPECT_EQ(historySteps(), 0);
    EXPECT_EQ(current(), "Alpha");
    // Compared by address: the current preset has to be the object now in the manager's list, not
    // one from before the scan.
    EXPECT_EQ(presets().currentPreset, find("Alpha")); // the rescanned preset
    EXPECT_EQ(browser->presetsList->getLastRowSelected(), rowOf("Alpha"));
    EXPECT_TRUE(find("Beta")->favorite);
    EXPECT_TRUE(notices.empty());
}

TEST_F(Browser, DeletingAFavouriteRemovesItsFileAndRewritesTheFavourites)
{
    const auto favourites = fs::path(presets().directoryManager->getUserPersistentFilePath());
    // The entry must be there at first, so that its absence after the deletion means something.
    ASSERT_NE(TemporaryFolder::read(favourites).find("Beta.fxt"), std::string::npos);
    select("Beta");
    click(deleteButton().getButton());
    ASSERT_TRUE(browser->getConfirmDialog().isVisible());
    EXPECT_EQ(browser->getConfirmDialog().getAction(), UI::ConfirmDialog::deleteAction);
    confirm();

    EXPECT_FALSE(fs::exists(userFolder() / "Beta.fxt"));
    EXPECT_EQ(find("Beta"), nullptr);
    EXPECT_EQ(TemporaryFolder::read(favourites).find("Beta.fxt"), std::string::npos);
    // No neighbour is selected or loaded in its place; what the parameters hold now counts as
    // modified.
    EXPECT_EQ(presets().currentPreset, nullptr);
    EXPECT_TRUE(presets().modified);
    EXPECT_EQ(names(*browser->presetsModel),
              (std::vector<std::string>{"Default", "Alpha", "Bright", "Kept", "Keys"}));
    EXPECT_EQ(browser->presetsList->getNumSelectedRows(), 0);
}

TEST_F(Browser, SaveAsWritesANewUserPresetOrReplacesOneOfThatName)
{
    select("Alpha");
    // "Brand New" is a free name. "Kept" exists only as "Mine/Kept.fxt", so saving it puts a
    // second preset of that name directly into the user folder.
    for (const char* name : {"Brand New", "Kept"})
    {
        SCOPED_TRACE(name);
        // Each round changes the gain again, so the second file can't pass with the value of the
        // first.
        edit();
        const float edited = gain();
        click(saveAsButton().getButton());
        auto& dialog = browser->getSaveAsDialog();
        ASSERT_TRUE(dialog.isVisible());
        EXPECT_TRUE(browser->getVeil().isVisible());
        // Filled with the current preset's name.
        EXPECT_EQ(dialog.nameField.getText(), juce::String(current()));
        dialog.nameField.setText(name, true);
        click(dialog.saveButton.getButton());

        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(browser->getVeil().isVisible());
        const auto file = userFolder() / (std::string(name) + ".fxt");
        EXPECT_EQ(gainIn(file), edited);
        EXPECT_EQ(historySteps(), 0);
        EXPECT_EQ(current(), name);
        EXPECT_EQ(presets().currentPreset->type, DSP::Preset::User);
        // With two presets called "Kept", rowOf() gives the upper row, so the new one also has to
        // be listed before the one in "Mine".
        EXPECT_EQ(browser->presetsList->getLastRowSelected(), rowOf(name));
    }
    EXPECT_TRUE(fs::exists(userFolder() / "Mine/Kept.fxt")); // the other "Kept", in its bank
    EXPECT_TRUE(notices.empty());
}

TEST_F(Browser, WithoutADirectoryManagerNothingIsWrittenOrDeleted)
{
    select("Alpha");
    edit();
    const auto before = TemporaryFolder::read(userFolder() / "Alpha.fxt");
    auto* directories = presets().directoryManager;
    // Taken out for the clicks below and put back before the checks. No ASSERT may stand in
    // between, since its early return would skip putting it back.
    presets().directoryManager = nullptr;

    click(saveButton().getButton());
    // Either dialog is accepted here, as the test is about the files and not about which of the
    // two opens.
    if (browser->getConfirmDialog().isVisible())
        confirm();
    else
        click(browser->getSaveAsDialog().cancelButton.getButton());
    // Nothing to write with: the dialog closes as after a save.
    EXPECT_TRUE(browser->onSavePresetAs("Elsewhere", {}));
    click(deleteButton().getButton());
    confirm();

    presets().directoryManager = directories;
    EXPECT_EQ(TemporaryFolder::read(userFolder() / "Alpha.fxt"), before);
    EXPECT_FALSE(fs::exists(userFolder() / "Elsewhere.fxt"));
    // The step from edit() is still there: with nothing written, the history is not emptied.
    EXPECT_EQ(historySteps(), 1);
    EXPECT_EQ(presets().currentPreset, nullptr); // a deleted user preset is no longer current
}

TEST_F(Browser, UnsafeNamesNeverLeadOutOfTheUserFolder)
{
    struct Row
    {
        std::string typed;
        std::string file; // empty: nothing usable is left, nothing is written
    };
    // Slashes turn into dashes and dots at the start are dropped, so "../../x" becomes "-..-x" and
    // ".." becomes nothing. The name with the null byte needs its length given, 3 + 1 + 4 = 8,
    // because a plain C string would end after "nul". Long names are cut to 100 characters.
    const Row rows[] = {
        {"../../x", "-..-x.fxt"},
        {"/tmp/velto-absolute-x", "-tmp-velto-absolute-x.fxt"},
        {"a/b", "a-b.fxt"},
        {"..", ""},
        {"   ", ""},
        {std::string("nul\0byte", 8), "nulbyte.fxt"},
        {std::string(300, 'n'), std::string(100, 'n') + ".fxt"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed.substr(0, 40));
        // The return value tells whether something was saved, and it is false when no usable name
        // is left.
        EXPECT_EQ(browser->onSavePresetAs(row.typed, {}), !row.file.empty());
        if (!row.file.empty())
        {
            EXPECT_TRUE(fs::exists(userFolder() / row.file)) << row.file;
        }
    }
    // Checked on its own, because strayPresetFiles() looks only below the temporary folder.
    EXPECT_FALSE(fs::exists("/tmp/velto-absolute-x.fxt"));
    EXPECT_TRUE(strayPresetFiles().empty());

    // Through the dialog: an unusable name leaves Save inactive and writes nothing.
    auto& dialog = browser->getSaveAsDialog();
    click(saveAsButton().getButton());
    for (const char* typed : {"..", "   ", " . "})
    {
        dialog.nameField.setText(typed, true);
        // The change of text arrives through the message loop, so the button's state is right only
        // after it has run.
        runMessageLoopFor(20);
        EXPECT_EQ(dialog.saveButton.getActivity(), 0.0f) << typed;
        // The click reaches the button even though it looks inactive, so this shows that it
        // neither saves nor closes the dialog.
        click(dialog.saveButton.getButton());
        EXPECT_TRUE(dialog.isVisible()) << typed;
    }
    EXPECT_TRUE(strayPresetFiles().empty());
}

TEST_F(Browser, SaveOverARecordThatNamesNoScannedPresetOpensSaveAs)
{
    // Not scanned: written after the scan.
    const auto ghost = writeUserPreset("Ghost.fxt");
    const auto ghostText = TemporaryFolder::read(ghost);
    // Where "../x.fxt" leads when it is taken from the user folder: one level above it.
    const auto outside = userFolder().parent_path() / "x.fxt";

    // The first path points out of the user folder, the second at a real file the manager doesn't
    // know. Neither may be overwritten on the strength of the record alone.
    for (const char* path : {"../x.fxt", "Ghost.fxt"})
    {
        SCOPED_TRACE(path);
        // As a host's saved state restores it.
        presets().currentRecord.name = "Restored";
        presets().currentRecord.path = path;
        presets().currentRecord.type = DSP::Preset::User;
        // Finds no scanned preset for the path, so there is no current preset, while the record
        // keeps its name and path.
        presets().selectPreset(path, DSP::Preset::User);
        ASSERT_EQ(presets().currentPreset, nullptr);
        build(); // the editor opens on the restored project
        edit();

        click(saveButton().getButton());
        EXPECT_FALSE(browser->getConfirmDialog().isVisible());
        // Fetched in each round, because build() has replaced the browser together with its
        // dialogs.
        auto& dialog = browser->getSaveAsDialog();
        ASSERT_TRUE(dialog.isVisible());
        // Without a current preset, the name offered comes from the record.
        EXPECT_EQ(dialog.nameField.getText(), "Restored");
        EXPECT_FALSE(fs::exists(outside));
        // Its text from before the edit, so the click on Save wrote nothing to it.
        EXPECT_EQ(TemporaryFolder::read(ghost), ghostText);
        EXPECT_GT(historySteps(), 0);
        click(dialog.cancelButton.getButton());
    }
}

TEST_F(Browser, AFailedWriteIsReportedAndChangesNothing)
{
    select("Alpha");
    const auto* alpha = find("Alpha");

    // A folder where the file would go: the rename fails whoever runs the test.
    fs::create_directories(userFolder() / "Busy.fxt");
    edit();
    click(saveAsButton().getButton());
    auto& dialog = browser->getSaveAsDialog();
    dialog.nameField.setText("Busy", true);
    click(dialog.saveButton.getButton());
    // An ASSERT, since the next lines read the first notice.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].contains("Busy"));
    EXPECT_FALSE(notices[0].containsChar('\n'));
    EXPECT_TRUE(dialog.isVisible()); // the name stays for another try
    // The edit can still be undone; only a save that succeeded empties the history.
    EXPECT_EQ(historySteps(), 1);
    EXPECT_EQ(find("Alpha"), alpha); // no rescan
    EXPECT_EQ(presets().currentPreset, alpha);
    click(dialog.cancelButton.getButton());

    // Overwriting a preset whose file became a folder.
    fs::remove(userFolder() / "Alpha.fxt");
    // The folder within makes it a target that is not empty, which fs::remove would refuse to
    // delete.
    fs::create_directories(userFolder() / "Alpha.fxt" / "inside");
    click(saveButton().getButton());
    confirm();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[1].contains("Alpha"));
    // The preset stays current although its file is gone, so the user can still save it under
    // another name.
    EXPECT_EQ(historySteps(), 1);
    EXPECT_EQ(presets().currentPreset, alpha);

    // A user folder that cannot be made again.
    fs::remove_all(temp.path() / "documents");
    // A plain file now has the name of a folder above the user folder, so the folders below it
    // can't be created.
    temp.write("documents", "a file in the way");
    EXPECT_FALSE(browser->onSavePresetAs("Nowhere", {}));
    EXPECT_EQ(notices.size(), 3u);
    // One edit has outlasted three failed saves, each of which gave one notice.
    EXPECT_EQ(historySteps(), 1);
}

TEST_F(Browser, AReadOnlyUserFolderGivesANotice)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    edit();
    // Reading and entering stay allowed, but no file can be created in the folder.
    fs::permissions(userFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool saved = browser->onSavePresetAs("Locked", {});
    // Restored before the checks, so that the temporary folder can be cleared away whatever they
    // find.
    fs::permissions(userFolder(), fs::perms::owner_all);
    EXPECT_FALSE(saved);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(historySteps(), 1);
}

TEST_F(Browser, AConfirmationActsOnlyOnThePresetItWasOpenedFor)
{
    for (const bool overwrite : {false, true})
    {
        SCOPED_TRACE(overwrite ? "overwrite" : "delete");
        // In the second round "Beta" is still current from the first, so "Alpha" has to be chosen
        // again. Both presets must have survived the first round for that.
        select("Alpha");
        edit();
        const auto alphaText = TemporaryFolder::read(userFolder() / "Alpha.fxt");
        const auto betaText = TemporaryFolder::read(userFolder() / "Beta.fxt");
        click(overwrite ? saveButton().getButton() : deleteButton().getButton());
        ASSERT_TRUE(browser->getConfirmDialog().isVisible());

        // As the header's arrow does behind the dialog.
        browser->presetsList->selectRow(rowOf("Beta"));
        ASSERT_EQ(current(), "Beta");
        confirm();

        EXPECT_FALSE(browser->getConfirmDialog().isVisible());
        // Neither the preset asked about nor the one that is current now is touched; the dialog
        // just closes.
        EXPECT_EQ(TemporaryFolder::read(userFolder() / "Alpha.fxt"), alphaText);
        EXPECT_EQ(TemporaryFolder::read(userFolder() / "Beta.fxt"), betaText);
        EXPECT_NE(find("Alpha"), nullptr);
        EXPECT_NE(find("Beta"), nullptr);
    }
}

TEST_F(Browser, ShowingFocusesThePresetsAndReportsEveryChange)
{
    const int changes = visibilityChanges;
    click(browser->getButtons().doneButton->getButton());
    EXPECT_FALSE(browser->isVisible());
    browser->setVisible(true);
    // One change for hiding and one for showing.
    EXPECT_EQ(visibilityChanges, changes + 2);
    // In front within its panel.
    auto& panel = browser->getContentPanel();
    // JUCE gives keyboard focus only to a component that is showing in a window, and there is none
    // here, so the order of the children is checked instead: the last index is the front.
    EXPECT_EQ(panel.getIndexOfChildComponent(browser->presetsList.get()), panel.getNumChildComponents() - 1);
}
} // namespace
} // namespace Korvel::Test
