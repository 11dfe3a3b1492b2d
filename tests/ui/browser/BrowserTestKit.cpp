/*
 * Drives the preset browser without a window: mouse events go straight to the handlers of
 * components, painting goes into a memory image, and a fixture supplies preset files, a scan and
 * the browser itself. The order matters: files written by the fixture reach the manager with the
 * next rescan(), and `browser` is null until build() has run over that manager.
 */
#include "ui/browser/BrowserTestKit.h"

#include "dsp/framework/HistoryManager.h"
#include "dsp/framework/Parameter.h"
#include "ui/support/MouseEvents.h"

namespace Korvel::Test
{
juce::Image paintOnce(juce::Component& component)
{
    // At least 1 x 1, since a juce::Image needs a positive size; an empty component still gives a
    // valid image.
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()),
                      std::max(1, component.getHeight()), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

void click(juce::Component& component)
{
    const juce::Point<float> middle(component.getWidth() / 2.0f, component.getHeight() / 2.0f);
    const auto event = mouseEvent(component, leftButton, middle);
    // The handlers are called directly, without a hit test, so a component that lies behind
    // another one gets the click too.
    component.mouseDown(event);
    component.mouseUp(event);
}

juce::Component* rowComponent(juce::ListBox& list, int row)
{
    // Null for a row that has no component at the moment, such as -1 or one scrolled out of view.
    auto* item = list.getComponentForRowNumber(row);
    return item != nullptr ? item->getParentComponent() : nullptr;
}

void clickRow(juce::ListBox& list, int row)
{
    auto* component = rowComponent(list, row);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(component, nullptr) << "row " << row;
    // Beside the icon, on the name.
    const juce::Point<float> onName(component->getWidth() * 0.5f, component->getHeight() * 0.5f);
    const auto event = mouseEvent(*component, leftButton, onName);
    component->mouseDown(event);
    component->mouseUp(event);
}

void doubleClickRow(juce::ListBox& list, int row)
{
    clickRow(list, row);
    // Looked up again, because the click may have made the list refresh its rows.
    auto* component = rowComponent(list, row);
    ASSERT_NE(component, nullptr);
    component->mouseDoubleClick(mouseEvent(*component, leftButton, {10.0f, 5.0f}));
}

std::vector<std::string> names(const UI::BrowserListBoxModel& model)
{
    std::vector<std::string> result;
    for (const auto* element : model.getElements())
        result.push_back(element->name);
    return result;
}

namespace
{
DSP::ResourcesManager foldersIn(const TemporaryFolder& temp)
{
    return foldersBelow(temp.path().string());
}
} // namespace

BrowserFixture::BrowserFixture(PluginProperties properties)
    : factory(DSP::ResourcesManager::getResourcesDirectory(temp.path() / "factory", "Presets")),
      processor(foldersIn(temp), std::move(properties))
{
    sizes.setSize(10, 640);
}

BrowserFixture::~BrowserFixture()
{
    // The callbacks set in build() write to `notices` and `visibilityChanges`, which are declared
    // after `browser` and would otherwise be gone before it.
    browser.reset();
}

std::filesystem::path BrowserFixture::writeUserPreset(const std::string& relative)
{
    const auto file = userFolder() / relative;
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(DSP::PresetManager::saveJsonToPath(presets().getPresetJson(), file.string()));
    return file;
}

std::filesystem::path BrowserFixture::writeFactoryPreset(const std::string& relative)
{
    const auto file = factory / relative;
    std::filesystem::create_directories(file.parent_path());
    EXPECT_TRUE(DSP::PresetManager::saveJsonToPath(presets().getPresetJson(), file.string()));
    return file;
}

void BrowserFixture::rescan()
{
    auto& p = presets();
    p.clearUserPresets();
    // Entries of other types stay, as the two scans below bring back only Factory and User.
    std::erase_if(p.factoryPresets, [](const auto& preset) { return preset->type == DSP::Preset::Factory; });
    p.directoryManager->scanPresets(DSP::Preset::Factory);
    p.directoryManager->scanPresets(DSP::Preset::User);
    p.sortPresets();
    p.scanFavorites();
}

UI::PresetBrowser& BrowserFixture::build()
{
    // A second call replaces the browser, so references into the former one end here.
    browser = std::make_unique<UI::PresetBrowser>(&presets());
    browser->onNotice = [this](const juce::String& text) { notices.push_back(text); };
    browser->onVisibilityChange = [this] { ++visibilityChanges; };
    browser->setSkin(&skin);
    browser->setBounds(0, 0, 1200, 566);
    return *browser;
}

DSP::Preset* BrowserFixture::find(const std::string& name)
{
    for (auto* preset : presets().presets)
        if (preset->name == name) return preset;
    return nullptr;
}

int BrowserFixture::historySteps()
{
    return processor.getCore().getHistoryManager()->getStepCount();
}

void BrowserFixture::edit()
{
    auto* history = processor.getCore().getHistoryManager();
    // The step is opened before the value changes, so that the change is recorded in it.
    history->beginNewStep();
    auto* gain = processor.getCore().getParameterList()->parameters.at(Gain);
    // Swapping between 0.5 and 0.75 makes each call a real change, even when repeated.
    gain->setValue(gain->getRawValue() == 0.5f ? 0.75f : 0.5f);
}
} // namespace Korvel::Test
