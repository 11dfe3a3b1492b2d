#pragma once

#include "ui/controls/ArrowButtonControl.h"
#include "ui/controls/SystemButtonControl.h"
#include "ui/editor/AppNameButton.h"
#include "ui/editor/WebsiteLinks.h"
#include "ui/render/SkinUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Korvel::UI
{
// The title bar along the editor's top edge: product icon, name and version, the preset selector with its
// arrows, dice, undo, redo and the maker's logo. It holds no state of the effect: every click goes to the
// listener, except the logo's, which opens the maker's site. No paint of its own: the editor's background
// shows between the buttons. Message thread only.
class Header : public juce::Component, public SkinUser
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onUndo() = 0;
        virtual void onRedo() = 0;
        virtual void onPluginNameClick() = 0;
        virtual void onNextPreset() = 0;
        virtual void onPreviousPreset() = 0;
        virtual void onPresetButtonClicked() = 0;
        virtual void onParametersRandomize() = 0;
    };

    // `text` is the name shown (the editor hands "KORVEL Velto"); the listener may be null.
    Header(Listener* listener, const char* text, WebsiteLinks links = WebsiteLinks());
    ~Header() override;

    void resized() override;

private:
    Listener* listener;
    juce::Component content;
    juce::DrawableButton appIcon;
    juce::DrawableButton logoButton;
    AppNameButton appNameButton;
    SystemButtonControl diceButton;

public:
    // Kept in step with the undo history by the editor's refresh.
    SystemButtonControl undoButton;
    SystemButtonControl redoButton;

private:
    ArrowButtonControl previousPresetButton{0.5f};
    ArrowButtonControl nextPresetButton{0.0f};

public:
    // The editor writes the current preset's name into it.
    SystemButtonControl presetButton;
    // The undo availability last applied to undoButton; the editor's refresh alone reads and writes it.
    bool undoAvailable = false;

    juce::Component& getContent() { return content; }
    juce::DrawableButton& getAppIcon() { return appIcon; }
    juce::DrawableButton& getLogoButton() { return logoButton; }
    AppNameButton& getAppNameButton() { return appNameButton; }
    SystemButtonControl& getDiceButton() { return diceButton; }
    ArrowButtonControl& getPreviousPresetButton() { return previousPresetButton; }
    ArrowButtonControl& getNextPresetButton() { return nextPresetButton; }

private:
    std::shared_ptr<Icon> diceIcon;
    std::shared_ptr<Icon> undoIcon;
    std::shared_ptr<Icon> redoIcon;
};
} // namespace Korvel::UI
