#pragma once

#include "ui/render/CachedRenderer.h"
#include "ui/skin/KeyboardSkinData.h"

namespace Korvel::UI
{
// One key of the on-screen keyboard. It only draws: the keyboard takes every mouse event and sets the flags.
// Message thread.
class KeyboardKey : public CachedRenderer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void noteOnUI(int note) = 0;
        virtual void noteOffUI(int note) = 0;
    };

    KeyboardKey(int note, Listener* listener);

    void resized() override {}

    bool isBlack = false;
    Listener* listener = nullptr;
    const int note;
    bool pressed = false;
    bool hover = false;

protected:
    void drawInCache(juce::Graphics& g, juce::Rectangle<float> area) override;

private:
    KeyboardSkinData skinData;
};
} // namespace Korvel::UI
