/*
 * Turns mouse events into notes and key states. Each event looks up the key under the mouse, then
 * updates the hover or pressed flags and redraws the keys that changed. Notes travel from a key's
 * listener, which is this keyboard, to the outer listener. The pressed flags are shared with
 * showNote, while mouseNote remembers what the mouse holds.
 */
#include "ui/displays/Keyboard.h"

#include <cmath>

namespace Korvel::UI
{
namespace
{
// Nearest integer, halves to even (the default rounding mode).
int roundEven(float v)
{
    return static_cast<int>(std::nearbyint(v));
}
} // namespace

Keyboard::Keyboard(Listener* keyboardListener) : listener(keyboardListener)
{
    keys.reserve(kKeyCount);
    for (int note = 0; note < kKeyCount; ++note)
    {
        // Created in note order, so the index is the note number. The listener is never null here,
        // which lets the code below call it unchecked.
        auto& key = keys.emplace_back(std::make_unique<KeyboardKey>(note, this));
        addAndMakeVisible(*key);
        addCachedRenderer(key.get());
        addSkinUser(key.get());
    }
}

bool Keyboard::isBlackNote(int note)
{
    // Position within the octave, 0 being C: note 61 gives 1, a black key.
    switch (note % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

void Keyboard::noteOnUI(int note)
{
    if (listener != nullptr) listener->noteOnUI(note);
}

void Keyboard::noteOffUI(int note)
{
    if (listener != nullptr) listener->noteOffUI(note);
}

void Keyboard::showNote(int note, bool on)
{
    if (note < 0 || note >= kKeyCount) return;
    auto& key = *keys[static_cast<std::size_t>(note)];
    if (key.pressed == on) return;
    key.pressed = on;
    redraw(key);
}

void Keyboard::releaseMouseNote()
{
    const int note = mouseNote;
    // Cleared before the listener is called, so a nested call finds nothing left to release.
    mouseNote = -1;
    if (note < 0) return;
    auto& key = *keys[static_cast<std::size_t>(note)];
    if (!key.pressed) return;
    key.pressed = false;
    key.listener->noteOffUI(note);
    redraw(key);
}

void Keyboard::resized()
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    int whiteCount = 0;
    for (int note = 0; note < kKeyCount; ++note)
        whiteCount += isBlackNote(note) ? 0 : 1;
    // The 128 notes include 75 white keys, so a width of 750 gives 10 pixels each.
    const float e = width / static_cast<float>(whiteCount);

    std::vector<float> whiteX(kKeyCount, 0.0f);
    float x = 0.0f;
    for (int note = 0; note < kKeyCount; ++note)
    {
        if (isBlackNote(note)) continue;
        auto& key = *keys[static_cast<std::size_t>(note)];
        key.isBlack = false;
        // Only the bounds are rounded; x keeps its fraction, so rounding errors don't add up
        // across the keyboard.
        key.setBounds(roundEven(x), 0, roundEven(e), getHeight());
        whiteX[static_cast<std::size_t>(note)] = x;
        x += e;
    }

    const int blackWidth = roundEven(0.6f * e);
    const int blackHeight = roundEven(0.6f * height);
    for (int note = 0; note < kKeyCount; ++note)
    {
        // A second pass, because a black key needs the position of the white key after it. The
        // lowest black note is 1, so note - 1 is valid.
        if (!isBlackNote(note)) continue;
        // A black note always has white neighbours on both sides, except past the last key.
        const float below = whiteX[static_cast<std::size_t>(note - 1)];
        const float above = note + 1 < kKeyCount ? whiteX[static_cast<std::size_t>(note + 1)] : below + e;
        auto& key = *keys[static_cast<std::size_t>(note)];
        key.isBlack = true;
        // Centred on the border between its neighbours: with e = 10 and white keys at 0 and 10, it
        // starts at 20 / 2 - 3 = 7 and is 6 wide.
        key.setBounds(roundEven((below + above + e) / 2.0f - 0.3f * e), 0, blackWidth, blackHeight);
    }
    // Otherwise the next white key, added later, would cover half of the black one.
    for (auto& key : keys)
        if (key->isBlack) key->toFront(true);
}

KeyboardKey* Keyboard::getKeyUnderMouse(const juce::MouseEvent& e) const
{
    // Black keys first: they overlap white ones, whose bounds contain the same point.
    for (const bool black : {true, false})
        for (const auto& key : keys)
        {
            if (key->isBlack != black) continue;
            const auto p = e.getEventRelativeTo(key.get()).getPosition();
            if (p.x >= 0 && p.x < key->getWidth() && p.y >= 0 && p.y < key->getHeight()) return key.get();
        }
    return nullptr;
}

void Keyboard::redraw(KeyboardKey& key)
{
    // The flags are part of the cached drawing, so it has to be dropped before the repaint.
    key.clearCache(false);
    key.repaint();
}

void Keyboard::setHover(const KeyboardKey* hovered)
{
    for (auto& key : keys)
    {
        const bool hover = key.get() == hovered;
        if (key->hover == hover) continue;
        key->hover = hover;
        redraw(*key);
    }
}

void Keyboard::pressOnly(KeyboardKey* pressedKey)
{
    mouseNote = pressedKey != nullptr ? pressedKey->note : -1;
    for (auto& key : keys)
    {
        const bool pressed = key.get() == pressedKey;
        // Dragging within one key sends nothing. Keys are visited in note order: from 60 to 64 the
        // note-off comes first, from 64 to 60 the note-on does.
        if (key->pressed == pressed) continue;
        key->pressed = pressed;
        if (pressed)
            key->listener->noteOnUI(key->note);
        else
            key->listener->noteOffUI(key->note);
        redraw(*key);
    }
}

void Keyboard::mouseMove(const juce::MouseEvent& e)
{
    setHover(getKeyUnderMouse(e));
}

void Keyboard::mouseEnter(const juce::MouseEvent& e)
{
    setHover(getKeyUnderMouse(e));
}

void Keyboard::mouseExit(const juce::MouseEvent&)
{
    setHover(nullptr);
}

void Keyboard::mouseDown(const juce::MouseEvent& e)
{
    pressOnly(getKeyUnderMouse(e));
}

void Keyboard::mouseDrag(const juce::MouseEvent& e)
{
    pressOnly(getKeyUnderMouse(e));
    setHover(nullptr);
}

void Keyboard::mouseUp(const juce::MouseEvent&)
{
    releaseMouseNote();
}

void Keyboard::visibilityChanged()
{
    // A hidden keyboard may never get the mouse-up that would end the note.
    if (!isVisible()) releaseMouseNote();
}
} // namespace Korvel::UI
