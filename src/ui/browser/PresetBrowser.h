#pragma once

#include "plugin/model/Preset.h"
#include "ui/browser/BrowserListBox.h"
#include "ui/browser/BrowserListBoxModel.h"
#include "ui/browser/CategorySelector.h"
#include "ui/browser/ConfirmDialog.h"
#include "ui/browser/DialogBackground.h"
#include "ui/browser/PresetManagerButtonsContainer.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/controls/TextEditorLookAndFeel.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvel::DSP
{
class PresetManager;
}

namespace Korvel::UI
{
// The overlay in which the user picks a bank, filters, loads, saves, saves as, overwrites and deletes
// presets and marks favourites. It holds no preset data: every list comes from the preset manager, every
// action goes through the manager and its directory manager. It starts hidden; its owner adds it, lays it
// out and toggles it. Message thread only; no locks.
class PresetBrowser : public juce::Component,
                      public SkinUser,
                      public BrowserListBoxModel::Listener,
                      public CategorySelector::Listener,
                      public ConfirmDialog::Listener,
                      public SaveAsDialog::Listener
{
public:
    // Not owned, never null, outlives the browser.
    explicit PresetBrowser(DSP::PresetManager* presetManager);
    ~PresetBrowser() override;

    // Called after every change of the browser's visibility.
    std::function<void()> onVisibilityChange;
    // One line for the user when a preset or the favourites could not be written; the owner shows it.
    std::function<void(const juce::String&)> onNotice;

    // The presets listed, as the manager's filter gave them.
    void setPresets(std::vector<DSP::Preset*> presets);
    // Lists again and highlights the selected bank and the current preset.
    void refresh();

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    void onSelectedCategoriesChanged(std::vector<std::string> categories) override;
    void onItemSelected(BrowserListBoxModel* model, DSP::PresetObject* object, int row) override;
    void onItemDoubleClicked(BrowserListBoxModel* model, DSP::PresetObject* object, int row) override;
    void onPresetFav() override;
    void onConfirm(ConfirmDialog::Action action) override;
    bool onSavePresetAs(std::string name, std::vector<std::string> categories) override;

    // The button actions, as the row's buttons run them.
    void save();
    void deletePreset();
    void saveAs();
    void done();

    juce::Component& getContentPanel() { return *contentPanel; }
    juce::TextEditor& getSearchField() { return *searchField; }
    PresetManagerButtonsContainer& getButtons() { return *buttonsContainer; }
    CategorySelector* getCategorySelector() const { return categorySelector.get(); }
    DialogBackground& getVeil() { return *dialogBackground; }
    ConfirmDialog& getConfirmDialog() { return *confirmDialog; }
    SaveAsDialog& getSaveAsDialog() { return *saveAsDialog; }

private:
    DSP::PresetManager* presetManager;
    std::unique_ptr<juce::Component> contentPanel;
    std::unique_ptr<juce::TextEditor> searchField;
    TextEditorLookAndFeel textEditorLookAndFeel;

public:
    // The editor selects rows of the presets list and reads how many presets are listed.
    std::unique_ptr<BrowserListBox> banksList;
    std::unique_ptr<BrowserListBox> presetsList;
    std::unique_ptr<BrowserListBoxModel> banksModel;
    std::unique_ptr<BrowserListBoxModel> presetsModel;

private:
    // The preset a confirmation asks about, taken when it opens.
    struct Target
    {
        std::string path;
        DSP::Preset::Type type;
    };

    void refilter();
    // Save and Delete look active and take clicks for a user preset only.
    void setButtonsFor(const DSP::Preset* preset);
    // The current preset is a scanned user preset whose file lies in the user folder.
    bool canOverwriteCurrent() const;
    // The current preset is still the one the confirmation was opened for.
    bool isCurrentTarget() const;
    // With a name, the dialog starts from it and its categories.
    void openSaveAs(const std::optional<std::string>& name, const std::vector<std::string>& categories);
    void rescanUserPresets();
    void overwriteCurrent();
    void deleteCurrent();
    void notify(const juce::String& text);

    std::unique_ptr<PresetManagerButtonsContainer> buttonsContainer;
    std::unique_ptr<CategorySelector> categorySelector;
    std::unique_ptr<DialogBackground> dialogBackground;
    std::unique_ptr<ConfirmDialog> confirmDialog;
    std::unique_ptr<SaveAsDialog> saveAsDialog;
    std::optional<Target> confirmTarget;
};
} // namespace Korvel::UI
