#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace Korvel::UI
{
// One toggle button per preset category: the browser filters by the chosen ones, the save-as dialog tags a
// new preset with them. Built only for a product that declares categories. Message thread only.
class CategorySelector : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // After every click, with a copy of the selection.
        virtual void onSelectedCategoriesChanged(std::vector<std::string> categories) = 0;
    };

    // Where one button sits: x and width in pixels, and its row.
    struct TagButton
    {
        juce::ToggleButton* button = nullptr;
        float x = 0.0f;
        float row = 0.0f;
        float width = 0.0f;
    };

    // `listener` may be null.
    CategorySelector(std::vector<std::string> categories, Listener* listener);

    // The buttons follow the list without any click action or listener call; the list becomes the
    // selection as given, categories without a button included (they still filter).
    void selectCategories(std::vector<std::string> categories);
    const std::vector<std::string>& getSelectedCategories() const { return selected; }

    // How many rows the buttons take at this width, each button as wide as its text needs.
    int getRowCount(int width) const;

    void resized() override;

    const std::vector<std::unique_ptr<juce::ToggleButton>>& getButtons() const { return buttons; }
    const std::vector<std::vector<TagButton>>& getRows() const { return rows; }

private:
    void setCategories(const std::vector<std::string>& categories);
    // The buttons flowed left to right, a new row when the next would pass the width.
    std::vector<std::vector<TagButton>> flow(int width) const;
    static float buttonWidth(const juce::ToggleButton& button);

    Listener* listener;
    std::vector<std::string> selected;
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;
    std::vector<std::vector<TagButton>> rows;
};
} // namespace Korvel::UI
