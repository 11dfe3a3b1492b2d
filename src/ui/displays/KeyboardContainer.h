#pragma once

#include "ui/displays/Keyboard.h"
#include "ui/displays/WheelsContainer.h"
#include "ui/render/CachedRenderer.h"

#include <memory>

namespace Korvel::UI
{
// The keyboard strip: wheels on the left 5 %, keys on the rest. Relays notes and wheel values to its owner.
// Message thread.
class KeyboardContainer : public CachedRenderer, public Keyboard::Listener, public WheelsContainer::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void noteOnUI(int note) = 0;
        virtual void noteOffUI(int note) = 0;
        // 0 .. 16383, centre 8192.
        virtual void pitchWheelUI(float value) = 0;
        // 0 .. 127.
        virtual void modWheelUI(float value) = 0;
    };

    explicit KeyboardContainer(Listener* listener);

    void noteOnUI(int note) override;
    void noteOffUI(int note) override;
    void pitchWheelUI(int value) override;
    void modWheelUI(int value) override;

    // The owner calls it before teardown, so a held key never outlives the editor.
    void releaseMouseNote() { keyboard->releaseMouseNote(); }

    void resized() override;
    void visibilityChanged() override;

    Listener* listener = nullptr;
    // Destroyed first: the keyboard, then the wheels.
    std::unique_ptr<WheelsContainer> wheels;
    std::unique_ptr<Keyboard> keyboard;
};
} // namespace Korvel::UI
