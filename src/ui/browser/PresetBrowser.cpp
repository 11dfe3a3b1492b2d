#include "ui/browser/PresetBrowser.h"

#include "dsp/framework/StateListener.h"
#include "plugin/model/DirectoryManager.h"
#include "plugin/model/PresetBank.h"
#include "plugin/model/PresetManager.h"
#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"
#include "ui/skin/Skin.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
namespace
{
juce::Colour selectionBlue()
{
    const auto blue = toJuceColour(Colors::blue);
    return juce::Colour(static_cast<juce::uint8>(blue.getRed() * 2 / 3),
                        static_cast<juce::uint8>(blue.getGreen() * 2 / 3),
                        static_cast<juce::uint8>(blue.getBlue() * 2 / 3), blue.getAlpha());
}

template <typename T> int indexOf(const std::vector<DSP::PresetObject*>& elements, const T* wanted)
{
    if (wanted == nullptr) return -1;
    const auto found =
        std::find(elements.begin(), elements.end(), static_cast<const DSP::PresetObject*>(wanted));
    return found == elements.end() ? -1 : static_cast<int>(found - elements.begin());
}

juce::String inQuotes(const std::string& name)
{
    return "\"" + juce::String::fromUTF8(name.c_str()) + "\"";
}
} // namespace

// message thread
PresetBrowser::PresetBrowser(DSP::PresetManager* manager)
    : presetManager(manager), contentPanel(std::make_unique<juce::Component>()),
      searchField(std::make_unique<juce::TextEditor>("Search bar")),
      banksList(std::make_unique<BrowserListBox>()), presetsList(std::make_unique<BrowserListBox>()),
      banksModel(std::make_unique<BrowserListBoxModel>(this)),
      presetsModel(std::make_unique<BrowserListBoxModel>(this)),
      buttonsContainer(std::make_unique<PresetManagerButtonsContainer>()),
      dialogBackground(std::make_unique<DialogBackground>())
{
    jassert(presetManager != nullptr);
    confirmDialog = std::make_unique<ConfirmDialog>(dialogBackground.get(), this);
    saveAsDialog = std::make_unique<SaveAsDialog>(dialogBackground.get(), this);
    addAndMakeVisible(*contentPanel);

    if (!presetManager->presetCategories.empty())
    {
        categorySelector = std::make_unique<CategorySelector>(presetManager->presetCategories, this);
        categorySelector->selectCategories(presetManager->selectedCategories);
        saveAsDialog->setCategorySelector(
            std::make_unique<CategorySelector>(presetManager->presetCategories, nullptr));
        contentPanel->addAndMakeVisible(*categorySelector);
    }

    for (juce::Component* child : std::initializer_list<juce::Component*>{
             searchField.get(), banksList.get(), presetsList.get(), buttonsContainer.get()})
        contentPanel->addAndMakeVisible(child);

    banksList->setModel(banksModel.get());
    presetsList->setModel(presetsModel.get());
    addSkinUser(banksList.get());
    addSkinUser(presetsList.get());
    addSkinUser(banksModel.get());
    addSkinUser(presetsModel.get());
    addSkinUser(&textEditorLookAndFeel);

    searchField->setTitle("Search...");
    searchField->setTextToShowWhenEmpty("Search...", juce::Colour(0xFF808080));
    searchField->setSelectAllWhenFocused(true);
    searchField->setColour(juce::TextEditor::highlightColourId,
                           toJuceColour(Colors::blue).withAlpha(static_cast<juce::uint8>(0x4C)));
    searchField->setColour(juce::TextEditor::textColourId, toJuceColour(Colors::text));
    searchField->setColour(juce::CaretComponent::caretColourId, toJuceColour(Colors::blue));
    searchField->setLookAndFeel(&textEditorLookAndFeel);
    searchField->onTextChange = [this]
    {
        presetManager->searchText = searchField->getText().toStdString();
        refilter();
    };

    for (auto* list : {banksList.get(), presetsList.get()})
    {
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, selectionBlue());
    }

    buttonsContainer->saveButton->getButton().onClick = [this] { save(); };
    buttonsContainer->deleteButton->getButton().onClick = [this] { deletePreset(); };
    buttonsContainer->saveAsButton->getButton().onClick = [this] { saveAs(); };
    buttonsContainer->doneButton->getButton().onClick = [this] { done(); };

    addSkinUser(buttonsContainer.get());
    addAndMakeVisible(*dialogBackground);
    dialogBackground->setVisible(false);
    addAndMakeVisible(*confirmDialog);
    addSkinUser(confirmDialog.get());
    confirmDialog->setVisible(false);
    addAndMakeVisible(*saveAsDialog);
    addSkinUser(saveAsDialog.get());
    saveAsDialog->setVisible(false);

    // Banks found by later rescans appear in the next browser built.
    std::vector<DSP::PresetBank*> banks;
    for (const auto& bank : presetManager->banks)
        banks.push_back(bank.get());
    std::sort(banks.begin(), banks.end(), DSP::PresetBank::compare);
    banksModel->setElements(std::vector<DSP::PresetObject*>(banks.begin(), banks.end()));

    setVisible(false);
    refresh();
    refilter();
}

PresetBrowser::~PresetBrowser()
{
    // The field lets go of the member look first; dialogs and veil go before the lists they cover, the
    // lists before their models, the field and the panel last.
    searchField->setLookAndFeel(nullptr);
    saveAsDialog.reset();
    confirmDialog.reset();
    dialogBackground.reset();
    categorySelector.reset();
    buttonsContainer.reset();
    banksList.reset();
    presetsList.reset();
    banksModel.reset();
    presetsModel.reset();
    searchField.reset();
    contentPanel.reset();
}

// message thread
void PresetBrowser::setPresets(std::vector<DSP::Preset*> presets)
{
    presetsModel->setElements(std::vector<DSP::PresetObject*>(presets.begin(), presets.end()));
    refresh();
}

void PresetBrowser::refilter()
{
    setPresets(presetManager->getFilteredPresets());
}

// message thread
void PresetBrowser::refresh()
{
    for (auto* list : {banksList.get(), presetsList.get()})
    {
        list->updateContent();
        list->repaint();
    }

    // "All" untouched needs no highlight: it is what an unfiltered browser shows.
    auto* bank = presetManager->selectedBank;
    const int bankRow = indexOf(banksModel->getElements(), bank);
    const bool untouchedAll =
        bank != nullptr && bank->index == DSP::PresetBank::kAll && banksList->getNumSelectedRows() == 0;
    if (bankRow >= 0 && bankRow != banksList->getLastRowSelected() && !untouchedAll)
        banksList->selectRow(bankRow, true);

    // A row left selected by an earlier list would now point at another preset.
    const int presetRow = indexOf(presetsModel->getElements(), presetManager->currentPreset);
    if (presetRow < 0)
        presetsList->deselectAllRows();
    else if (presetRow != presetsList->getLastRowSelected())
        presetsList->selectRow(presetRow, true);
}

// message thread
void PresetBrowser::visibilityChanged()
{
    if (isVisible())
    {
        presetsList->toFront(true);
        confirmDialog->toFront(true);
        saveAsDialog->toFront(true);
    }
    if (onVisibilityChange) onVisibilityChange();
}

// message thread
void PresetBrowser::paint(juce::Graphics& g)
{
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    if (reference == nullptr) return;
    const float t = reference->scaledAtLeastOne(reference->margin);
    const auto area = juce::Rectangle<float>(t, t, std::max(0.0f, static_cast<float>(getWidth()) - 2.0f * t),
                                             std::max(0.0f, static_cast<float>(getHeight()) - 2.0f * t));
    g.setColour(toJuceColour(Colors::lightGrey));
    g.fillRoundedRectangle(area, reference->scaled(reference->cornerSize));
}

// message thread
void PresetBrowser::resized()
{
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    const float m = reference != nullptr ? reference->scaledAtLeastOne(reference->margin) : 1.0f;
    const float twelveUnits = reference != nullptr ? reference->scaled(reference->fontSize) : 0.0f;

    const int rowHeight = std::max(1, static_cast<int>(1.5f * twelveUnits));
    banksList->setRowHeight(rowHeight);
    presetsList->setRowHeight(rowHeight);

    const int i = static_cast<int>(2.0f * m);
    contentPanel->setBounds(i, i, std::max(0, getWidth() - 2 * i), std::max(0, getHeight() - 2 * i));
    const auto W = static_cast<float>(contentPanel->getWidth());
    const auto H = static_cast<float>(contentPanel->getHeight());
    const float S = skin != nullptr ? skin->getSectionTitleHeight() : 0.0f;
    const float P = skin != nullptr ? skin->getPageSelectorHeight() : 0.0f;

    searchField->setBounds(0, 0, static_cast<int>(W), static_cast<int>(S));
    buttonsContainer->setBounds(static_cast<int>((W - 0.6f * W) * 0.5f), static_cast<int>(H - P),
                                static_cast<int>(0.6f * W), static_cast<int>(P));

    // With categories, their rows take a band under the search field.
    float listsY = S + m;
    float L = H - S - P - 2.0f * m;
    if (categorySelector != nullptr)
    {
        const float band = static_cast<float>(categorySelector->getRowCount(static_cast<int>(W))) * S;
        categorySelector->setBounds(0, static_cast<int>(listsY), static_cast<int>(W), static_cast<int>(band));
        listsY += band + m;
        L -= band + m;
    }
    banksList->setBounds(0, static_cast<int>(listsY), static_cast<int>(0.3f * W - 0.5f * m),
                         static_cast<int>(L));
    presetsList->setBounds(static_cast<int>(static_cast<float>(banksList->getRight()) + m), banksList->getY(),
                           static_cast<int>(W - static_cast<float>(banksList->getWidth()) - m),
                           static_cast<int>(L));

    if (skin != nullptr) searchField->applyFontToAllText(skin->getTitleFont());

    dialogBackground->setBounds(getLocalBounds());
    const double d = 8.0 * static_cast<double>(twelveUnits);
    const auto dialog =
        juce::Rectangle<int>(static_cast<int>(std::lround((getWidth() - 2.0 * d) / 2.0)),
                             static_cast<int>(std::lround((getHeight() - d) / 2.0)),
                             static_cast<int>(std::lround(2.0 * d)), static_cast<int>(std::lround(d)));
    confirmDialog->setBounds(dialog);
    saveAsDialog->setBounds(dialog);
}

void PresetBrowser::onSelectedCategoriesChanged(std::vector<std::string> categories)
{
    presetManager->selectedCategories = std::move(categories);
    refilter();
}

// message thread
void PresetBrowser::onItemSelected(BrowserListBoxModel* model, DSP::PresetObject* object, int)
{
    if (model == banksModel.get())
    {
        presetsList->deselectAllRows();
        presetManager->selectedBank = dynamic_cast<DSP::PresetBank*>(object);
        refilter();
        return;
    }
    auto* preset = dynamic_cast<DSP::Preset*>(object);
    if (preset == nullptr) return;
    setButtonsFor(preset);
    presetManager->selectAndLoadPreset(preset, false);
}

// message thread
void PresetBrowser::onItemDoubleClicked(BrowserListBoxModel* model, DSP::PresetObject* object, int)
{
    if (model != presetsModel.get()) return;
    auto* preset = dynamic_cast<DSP::Preset*>(object);
    if (preset != nullptr && preset == presetManager->currentPreset)
    {
        setButtonsFor(preset);
        presetManager->selectAndLoadPreset(preset, true);
    }
    setVisible(false);
}

void PresetBrowser::onPresetFav()
{
    if (!presetManager->saveUserData() && presetManager->directoryManager != nullptr)
        notify("Could not save the favorites");
    refilter();
}

void PresetBrowser::setButtonsFor(const DSP::Preset* preset)
{
    const bool user = preset != nullptr && preset->type == DSP::Preset::User;
    for (auto* button : {buttonsContainer->saveButton.get(), buttonsContainer->deleteButton.get()})
    {
        button->setActivity(user ? 1.0f : 0.0f);
        button->getButton().setEnabled(user);
    }
}

bool PresetBrowser::canOverwriteCurrent() const
{
    const auto* current = presetManager->currentPreset;
    auto* directories = presetManager->directoryManager;
    return current != nullptr && current->type == DSP::Preset::User && directories != nullptr &&
           directories->resolvesInsideUserFolder(current->path);
}

bool PresetBrowser::isCurrentTarget() const
{
    const auto* current = presetManager->currentPreset;
    return confirmTarget.has_value() && current != nullptr && current->path == confirmTarget->path &&
           current->type == confirmTarget->type;
}

// message thread
void PresetBrowser::save()
{
    // A user preset that cannot be written over (a record from a host's project that names no scanned
    // preset, or a file that lies elsewhere) is saved under a new name instead.
    if (presetManager->currentRecord.type == DSP::Preset::User && !canOverwriteCurrent())
    {
        openSaveAs(presetManager->currentRecord.name, presetManager->currentRecord.categories);
        return;
    }
    const auto* current = presetManager->currentPreset;
    confirmTarget =
        current != nullptr ? std::optional<Target>(Target{current->path, current->type}) : std::nullopt;
    confirmDialog->setActionButton(ConfirmDialog::overwriteAction);
    dialogBackground->setVisible(true);
    confirmDialog->setVisible(true);
}

// message thread
void PresetBrowser::deletePreset()
{
    const auto* current = presetManager->currentPreset;
    confirmTarget =
        current != nullptr ? std::optional<Target>(Target{current->path, current->type}) : std::nullopt;
    confirmDialog->setActionButton(ConfirmDialog::deleteAction);
    dialogBackground->setVisible(true);
    confirmDialog->setVisible(true);
}

// message thread
void PresetBrowser::saveAs()
{
    // Without a current preset the field keeps its last text.
    if (const auto* current = presetManager->currentPreset)
        openSaveAs(current->name, current->categories);
    else
        openSaveAs(std::nullopt, {});
}

void PresetBrowser::openSaveAs(const std::optional<std::string>& name,
                               const std::vector<std::string>& categories)
{
    if (name.has_value())
    {
        // With notification: Save follows the text.
        saveAsDialog->nameField.setText(juce::String::fromUTF8(name->c_str()), true);
        if (auto* selector = saveAsDialog->getCategorySelector()) selector->selectCategories(categories);
    }
    dialogBackground->setVisible(true);
    saveAsDialog->setVisible(true);
}

void PresetBrowser::done()
{
    setVisible(false);
}

void PresetBrowser::notify(const juce::String& text)
{
    if (onNotice) onNotice(text);
}

void PresetBrowser::rescanUserPresets()
{
    presetManager->clearUserPresets();
    presetManager->directoryManager->scanPresets(DSP::Preset::User);
    presetManager->sortPresets();
    presetManager->scanFavorites();
}

// message thread
void PresetBrowser::onConfirm(ConfirmDialog::Action action)
{
    if (action == ConfirmDialog::overwriteAction)
        overwriteCurrent();
    else
        deleteCurrent();
    confirmTarget.reset();
    refilter();
    presetsList->toFront(true);
}

void PresetBrowser::overwriteCurrent()
{
    // Only the preset the question was about, and only while it is a scanned user preset in the user folder.
    if (!isCurrentTarget() || !canOverwriteCurrent()) return;
    auto* directories = presetManager->directoryManager;
    const auto target = *confirmTarget;
    const auto path = directories->getPresetAbsolutePath(target.path, DSP::Preset::User);
    if (!DSP::PresetManager::saveJsonToPath(
            presetManager->getPresetJson(presetManager->currentRecord.categories), path))
    {
        notify("Could not overwrite the preset " + inQuotes(presetManager->currentRecord.name));
        return;
    }
    if (presetManager->stateListener != nullptr) presetManager->stateListener->onStateLoaded(false, true);
    rescanUserPresets();
    int index = -1;
    for (std::size_t k = 0; k < presetManager->presets.size(); ++k)
        if (presetManager->presets[k]->path == target.path && presetManager->presets[k]->type == target.type)
        {
            index = static_cast<int>(k);
            break;
        }
    presetManager->setSelectedPreset(index);
}

void PresetBrowser::deleteCurrent()
{
    presetsList->deselectAllRows();
    auto* current = presetManager->currentPreset;
    if (current == nullptr || current->type != DSP::Preset::User || !isCurrentTarget()) return;
    if (auto* directories = presetManager->directoryManager)
    {
        const bool wasFavorite = current->favorite;
        directories->deleteUserPresetFile(current->path);
        rescanUserPresets();
        presetManager->modified = true;
        presetManager->stateLoaded = true;
        if (wasFavorite && !presetManager->saveUserData()) notify("Could not save the favorites");
    }
    presetManager->currentPreset = nullptr;
}

// message thread
bool PresetBrowser::onSavePresetAs(std::string name, std::vector<std::string> categories)
{
    auto* directories = presetManager->directoryManager;
    const auto cleaned = DSP::PresetManager::cleanPresetName(name);
    if (directories == nullptr || cleaned.empty())
    {
        refilter();
        return directories == nullptr;
    }
    const auto fileName = cleaned + "." + presetManager->getExtension();
    const auto path = directories->getPresetAbsolutePath(fileName, DSP::Preset::User);
    if (!DSP::PresetManager::saveJsonToPath(presetManager->getPresetJson(categories), path))
    {
        notify("Could not save the preset " + inQuotes(cleaned));
        return false;
    }
    if (presetManager->stateListener != nullptr) presetManager->stateListener->onStateLoaded(false, true);
    rescanUserPresets();
    presetManager->selectPreset(fileName, DSP::Preset::User);
    refilter();
    return true;
}
} // namespace Korvel::UI
