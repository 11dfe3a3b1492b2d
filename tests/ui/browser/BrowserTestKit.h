#pragma once

#include "plugin/model/PresetManager.h"
#include "plugin/model/TemporaryFolder.h"
#include "plugin/support/ProcessorFixture.h"
#include "ui/browser/PresetBrowser.h"
#include "ui/skin/DefaultSkin.h"
#include "ui/skin/SizeReferenceComponent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Korvel::Test
{
// Paints the component into an image of its size at scale 1.
juce::Image paintOnce(juce::Component& component);

// A left click (press and release) in the middle of the component, as JUCE hands it out.
void click(juce::Component& component);
// The row component of a list row that is on screen (the parent of the model's item).
juce::Component* rowComponent(juce::ListBox& list, int row);
void clickRow(juce::ListBox& list, int row);
void doubleClickRow(juce::ListBox& list, int row);

// The names listed by a browser list's model, in order.
std::vector<std::string> names(const UI::BrowserListBoxModel& model);

// The processor of the test product with its preset folders in a temporary folder, user presets written
// before the browser is built, and the editor's size reference and default skin at 640 pixels.
struct BrowserFixture : ::testing::Test
{
    explicit BrowserFixture(PluginProperties properties = fixtureProperties());
    ~BrowserFixture() override;

    DSP::PresetManager& presets() { return *processor.getCore().getPresetManager(); }
    std::filesystem::path userFolder()
    {
        return processor.getPresetScanner().getDirectoryForPresetType(DSP::Preset::User);
    }
    std::filesystem::path factoryFolder() const { return factory; }
    // A preset file below the user (or factory) folder, from the current parameter values.
    std::filesystem::path writeUserPreset(const std::string& relative);
    std::filesystem::path writeFactoryPreset(const std::string& relative);
    // Scans the folders again, as the processor does at start.
    void rescan();
    // The browser built now over the manager, skinned and laid out at 1200 x 566, with notices recorded.
    UI::PresetBrowser& build();
    DSP::Preset* find(const std::string& name);
    int historySteps();
    // One undo step: a parameter moved.
    void edit();

    TemporaryFolder temp;
    std::filesystem::path factory;
    FixtureProcessor processor;
    UI::SizeReferenceComponent sizes;
    UI::DefaultSkin skin{sizes};
    std::unique_ptr<UI::PresetBrowser> browser;
    std::vector<juce::String> notices;
    int visibilityChanges = 0;
};
} // namespace Korvel::Test
