#include "ui/browser/PresetManagerButtonsContainer.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

namespace Korvel::UI
{
// message thread
PresetManagerButtonsContainer::PresetManagerButtonsContainer()
    : saveButton(std::make_unique<SystemButtonControl>()),
      saveAsButton(std::make_unique<SystemButtonControl>()),
      deleteButton(std::make_unique<SystemButtonControl>()),
      doneButton(std::make_unique<SystemButtonControl>())
{
    struct Look
    {
        SystemButtonControl* button;
        const char* title;
        const char* text;
    };
    for (const auto& look :
         {Look{saveButton.get(), "Save preset", "Save"},
          Look{saveAsButton.get(), "Save preset as", "Save as..."},
          Look{deleteButton.get(), "Delete preset", "Delete"}, Look{doneButton.get(), "Done", "Done"}})
    {
        addAndMakeVisible(look.button);
        addSkinUser(look.button);
        look.button->setControlTitle(look.title, "");
        look.button->setText(look.text);
    }
    saveButton->setControlColour(toJuceColour(Colors::blue));
    saveAsButton->setControlColour(toJuceColour(Colors::blue));
    deleteButton->setControlColour(toJuceColour(Colors::red));
    // They look inactive until a user preset is selected, yet act on the current preset when clicked.
    saveButton->setActivity(0.0f);
    deleteButton->setActivity(0.0f);
    setInterceptsMouseClicks(false, true);
}

// message thread
void PresetManagerButtonsContainer::resized()
{
    const float q = 0.25f * static_cast<float>(getWidth());
    int k = 0;
    for (auto* button : {saveButton.get(), saveAsButton.get(), deleteButton.get(), doneButton.get()})
        button->setBounds(static_cast<int>(static_cast<float>(k++) * q), 0, static_cast<int>(q), getHeight());
}
} // namespace Korvel::UI
