/*
 * Builds and lays out the title bar: a content component inside a margin holds the buttons, and
 * clicks other than the logo's are passed on to the listener. The constructor wires everything
 * once, and resized places the buttons relative to one another, so the preset button's bounds must
 * be set before the arrows, the name and the dice that are measured from them. Without a skin the
 * layout falls back to a one-pixel margin and arrows of size zero.
 */
#include "ui/editor/Header.h"

#include "ui/editor/DiceIcon.h"
#include "ui/editor/HeaderArtwork.h"
#include "ui/editor/RedoIcon.h"
#include "ui/editor/UndoIcon.h"
#include "ui/skin/Skin.h"

namespace Korvel::UI
{
// message thread
Header::Header(Listener* listenerToUse, const char* text, WebsiteLinks links)
    : listener(listenerToUse),
      appIcon("App icon", juce::DrawableButton::ImageStretched),
      logoButton("KORVEL logo", juce::DrawableButton::ImageStretched),
      appNameButton(juce::String::fromUTF8(text != nullptr ? text : ""), juce::String("v") + VELTO_VERSION),
      diceIcon(std::make_shared<DiceIcon>()),
      undoIcon(std::make_shared<UndoIcon>()),
      redoIcon(std::make_shared<RedoIcon>())
{
    setTitle("Plugin header");
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);

    addSkinUser(&appNameButton);
    appIcon.setEnabled(false);

    // The icon at full strength even though the button is disabled.
    if (const auto icon = HeaderArtwork::createAppIcon())
        appIcon.setImages(icon.get(), icon.get(), icon.get(), icon.get());
    // The button makes its own copy of the drawables, so the local ones may be freed after the
    // call.
    if (const auto logo = HeaderArtwork::createLogo())
        logoButton.setImages(logo.get());
    logoButton.setTitle("KORVEL logo");
    logoButton.setDescription("Open the KORVEL website in your web browser");

    diceButton.setControlTitle("Dice button", "Randomize parameters");
    undoButton.setControlTitle("Undo button", "Undo last action");
    redoButton.setControlTitle("Redo button", "Redo last action");
    presetButton.setControlTitle("Preset button", "Open preset browser");
    previousPresetButton.setControlTitle("Previous preset button", "Load previous preset");
    nextPresetButton.setControlTitle("Next preset button", "Load next preset");

    addSkinUser(&diceButton);
    diceButton.setIcon(diceIcon);
    addSkinUser(&undoButton);
    undoButton.setIcon(undoIcon);
    addSkinUser(&redoButton);
    redoButton.setIcon(redoIcon);
    addSkinUser(&presetButton);
    addAndMakeVisible(content);
    // The arrows lie over the preset button.
    addSkinUser(&previousPresetButton);
    addSkinUser(&nextPresetButton);
    previousPresetButton.setOpaque(false);
    nextPresetButton.setOpaque(false);

    // The list order is both the focus order and the stacking order: the arrows follow the preset
    // button so that they lie above it and receive their clicks. Counting starts at 1 because JUCE
    // reads 0 as no explicit order.
    int order = 1;
    for (juce::Component* button : std::initializer_list<juce::Component*>{
             &appIcon, &appNameButton, &presetButton, &previousPresetButton, &nextPresetButton, &diceButton,
             &undoButton, &redoButton, &logoButton})
    {
        content.addAndMakeVisible(button);
        button->setExplicitFocusOrder(order++);
    }

    diceButton.setEnabled(true);
    // Nothing to undo or redo until the editor's refresh says so.
    for (auto* button : {&undoButton, &redoButton})
    {
        button->getButton().setEnabled(false);
        button->setActivity(0.0f);
    }

    // Makes a click handler for one listener method. The null check runs at click time, so a
    // header without a listener ignores the click.
    const auto forward = [this](void (Listener::*operation)())
    {
        return [this, operation]
        {
            if (listener != nullptr)
                (listener->*operation)();
        };
    };
    undoButton.getButton().onClick = forward(&Listener::onUndo);
    redoButton.getButton().onClick = forward(&Listener::onRedo);
    appNameButton.onClick = forward(&Listener::onPluginNameClick);
    nextPresetButton.getButton().onClick = forward(&Listener::onNextPreset);
    previousPresetButton.getButton().onClick = forward(&Listener::onPreviousPreset);
    presetButton.getButton().onClick = forward(&Listener::onPresetButtonClicked);
    diceButton.getButton().onClick = forward(&Listener::onParametersRandomize);
    logoButton.onClick = [links = std::move(links)] { links.openSite(); };
}

Header::~Header() = default;

// message thread
void Header::resized()
{
    const auto* reference = skin != nullptr ? skin->getSizeReference() : nullptr;
    const auto margin = reference != nullptr ? reference->scaledAtLeastOne(reference->margin) : 1.0f;
    const auto m = static_cast<int>(margin);
    // Truncated from the doubled margin, not from m: a margin of 1.5 gives m 1 and m2 3, leaving 1
    // pixel on the left and top and 2 on the right and bottom.
    const auto m2 = static_cast<int>(2.0f * margin);
    content.setBounds(m, m, getWidth() - m2, getHeight() - m2);

    const auto W = content.getWidth();
    const auto H = content.getHeight();
    appIcon.setBounds(0, 0, H, H);
    logoButton.setBounds(W - H, 0, H, H);

    // A quarter of the width, centred: W 1000 puts the preset button from 375 to 625.
    const auto q = 0.25f * static_cast<float>(W);
    presetButton.setBounds(static_cast<int>((static_cast<float>(W) - q) * 0.5f), 0, static_cast<int>(q), H);
    const auto P = presetButton.getBounds();

    // Arrows are 0.8 of the value font's height, with a quarter of that as inset. For font height
    // 20, f is 16, so on a preset button from 375 to 625 they start at 379 and 605, each 4 pixels
    // from its edge.
    const auto f = skin != nullptr ? 0.8f * skin->getValueFont().getHeight() : 0.0f;
    const auto arrow = static_cast<int>(f);
    const auto arrowY = P.getY() + P.getHeight() / 2 - static_cast<int>(0.5f * f);
    previousPresetButton.setBounds(P.getX() + static_cast<int>(0.25f * f), arrowY, arrow, arrow);
    nextPresetButton.setBounds(P.getRight() - static_cast<int>(1.25f * f), arrowY, arrow, arrow);

    const auto A = appIcon.getBounds();
    appNameButton.setBounds(A.getRight(), 0, P.getX() - A.getRight(), H);

    // These three continue to the right as squares; from 625 with H 37 they start at 625, 662 and
    // 699.
    diceButton.setBounds(P.getRight(), 0, H, H);
    undoButton.setBounds(diceButton.getRight(), 0, H, H);
    redoButton.setBounds(undoButton.getRight(), 0, H, H);
}
} // namespace Korvel::UI
