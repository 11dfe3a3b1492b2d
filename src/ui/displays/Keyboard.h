#pragma once

#include "ui/displays/KeyboardKey.h"
#include "ui/render/CachedRenderer.h"

#include <memory>
#include <vector>

namespace Korvel::UI
{
// 128 keys in the usual seven-white, five-black pattern. A press plays the key under the mouse and releases
// every other one; a drag plays a glissando. Message thread.
class Keyboard : public CachedRenderer, public KeyboardKey::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void noteOnUI(int note) = 0;
        virtual void noteOffUI(int note) = 0;
    };

    static constexpr int kKeyCount = 128;

    explicit Keyboard(Listener* listener);

    void noteOnUI(int note) override;
    void noteOffUI(int note) override;

    // Display only (incoming MIDI): shows a key held or released and sends nothing. Notes outside the
    // keyboard are ignored.
    void showNote(int note, bool on);

    // Lets go of the note the mouse holds, if any. The owner calls it before teardown.
    void releaseMouseNote();

    KeyboardKey* getKeyUnderMouse(const juce::MouseEvent& e) const;
    // Index = note number.
    const std::vector<std::unique_ptr<KeyboardKey>>& getKeys() const { return keys; }
    int getMouseNote() const { return mouseNote; }

    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void visibilityChanged() override;

private:
    static bool isBlackNote(int note);
    void setHover(const KeyboardKey* hovered);
    void pressOnly(KeyboardKey* key);
    void redraw(KeyboardKey& key);

    Listener* listener = nullptr;
    std::vector<std::unique_ptr<KeyboardKey>> keys;
    // The note the mouse plays, -1 for none: released on mouse-up wherever the mouse is, so a layout change
    // under the key or a hidden keyboard never leaves it sounding.
    int mouseNote = -1;
};
} // namespace Korvel::UI
