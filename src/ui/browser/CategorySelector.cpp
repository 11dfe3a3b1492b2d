/*
 * Keeps a toggle button per category and the list of chosen names in step, and lays the buttons
 * out in rows. A click edits the selection and reports it; selectCategories sets both from outside
 * without reporting. The layout is worked out by flow, which getRowCount uses to measure a width
 * without changing the stored rows, and resized uses to place the buttons.
 */
#include "ui/browser/CategorySelector.h"

#include <algorithm>
#include <cmath>

namespace Korvel::UI
{
namespace
{
// JUCE's toggle look: a tick box about as wide as its text height, then the text.
constexpr float kTextHeight = 15.0f;
constexpr float kTickAndPadding = 2.0f * kTextHeight;
} // namespace

// message thread
CategorySelector::CategorySelector(std::vector<std::string> categories, Listener* listenerToUse)
    : listener(listenerToUse)
{
    setCategories(categories);
}

void CategorySelector::setCategories(const std::vector<std::string>& categories)
{
    for (const auto& category : categories)
    {
        auto button = std::make_unique<juce::ToggleButton>(juce::String::fromUTF8(category.c_str()));
        auto* raw = button.get();
        // `category` is captured by value, as the loop's reference ends with the constructor. The
        // toggle state has already changed when this runs. New choices go to the end, so the
        // selection is in click order.
        raw->onClick = [this, raw, category]
        {
            if (raw->getToggleState())
                selected.push_back(category);
            else
                std::erase(selected, category);
            if (listener != nullptr) listener->onSelectedCategoriesChanged(selected);
        };
        addAndMakeVisible(*raw);
        buttons.push_back(std::move(button));
    }
}

// message thread
void CategorySelector::selectCategories(std::vector<std::string> categories)
{
    for (const auto& button : buttons)
    {
        const auto text = button->getButtonText().toStdString();
        const bool on = std::find(categories.begin(), categories.end(), text) != categories.end();
        button->setToggleState(on, juce::dontSendNotification);
    }
    selected = std::move(categories);
}

float CategorySelector::buttonWidth(const juce::ToggleButton& button)
{
    // Text 41.3 pixels wide gives 41.3 + 30 = 71.3, rounded up to 72.
    return std::ceil(juce::Font(kTextHeight).getStringWidthFloat(button.getButtonText()) + kTickAndPadding);
}

std::vector<std::vector<CategorySelector::TagButton>> CategorySelector::flow(int width) const
{
    std::vector<std::vector<TagButton>> result;
    float x = 0.0f;
    for (const auto& button : buttons)
    {
        const float w = buttonWidth(*button);
        // With width 200, buttons of 72, 90 and 60 start at 0 and 72, and the third wraps because
        // 162 + 60 passes 200. The x > 0 test lets a button wider than the whole width stay in the
        // row just opened instead of leaving an empty one.
        if (result.empty() || (x > 0.0f && x + w > static_cast<float>(width)))
        {
            result.emplace_back();
            x = 0.0f;
        }
        result.back().push_back({button.get(), x, static_cast<float>(result.size() - 1), w});
        x += w;
    }
    return result;
}

int CategorySelector::getRowCount(int width) const
{
    return static_cast<int>(flow(width).size());
}

// message thread
void CategorySelector::resized()
{
    rows = flow(getWidth());
    if (rows.empty()) return;
    const auto count = static_cast<float>(rows.size());
    const auto height = static_cast<float>(getHeight());
    // Rows share the height equally: three rows in 50 pixels start at 0, 16 and 33, each 16 high
    // after truncation.
    for (const auto& row : rows)
        for (const auto& tag : row)
            tag.button->setBounds(static_cast<int>(tag.x), static_cast<int>(tag.row / count * height),
                                  static_cast<int>(tag.width), static_cast<int>(height / count));
}
} // namespace Korvel::UI
