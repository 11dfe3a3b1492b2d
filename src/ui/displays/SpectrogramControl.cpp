/*
 * Stacks a spectrogram view on a frequency grid of the same size. Parameters, refreshes and colour
 * changes go to the view alone; the grid keeps the settings made in the constructor.
 */
#include "ui/displays/SpectrogramControl.h"

#include "ui/layout/Colors.h"
#include "ui/skin/JuceColour.h"

namespace Korvel::UI
{
SpectrogramControl::SpectrogramControl()
    : view(std::make_unique<SpectrogramView>()), grid(std::make_unique<FrequencyGrid>())
{
    addSkinUser(view.get());
    addSkinUser(grid.get());

    addAndMakeVisible(*grid);
    addCachedRenderer(grid.get());
    grid->setControlColour(toJuceColour(Colors::lightGrey));
    grid->showFrequencyLabels = true;
    grid->showValueLines = true;
    grid->clipToFrame = false;

    // Composed over the grid's pixels.
    grid->addAndMakeVisible(*view);
    // The view is a child of the grid for drawing, though both get their skin from this control.
    grid->addCachedRenderer(view.get());
    view->clipToFrame = false;
}

void SpectrogramControl::resized()
{
    // These bounds are relative to the grid, and fit because the grid fills this control from its
    // origin.
    view->setBounds(getLocalBounds());
    grid->setBounds(getLocalBounds());
}

void SpectrogramControl::refresh(double seconds)
{
    view->refresh(seconds);
}

void SpectrogramControl::init(Container& container, DSP::ParametersData& data)
{
    view->init(container, data);
}

void SpectrogramControl::onColourChanged(juce::Colour& newColour)
{
    view->setControlColour(newColour);
}
} // namespace Korvel::UI
