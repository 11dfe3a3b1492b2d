/*
 * Chooses by the tag's dynamic type; a null tag fails the cast too and so also yields null.
 */
#include "effect/ui/VeltoControlFactory.h"

#include "effect/design/CascadeVisualizer.h"
#include "effect/ui/CascadeVisualizerControl.h"

std::unique_ptr<Korvel::UI::UIControl>
VeltoControlFactory::makeControlForType(Korvel::UI::ControlTypeObject* type)
{
    // message
    if (dynamic_cast<CascadeVisualizer*>(type) != nullptr)
        return std::make_unique<CascadeVisualizerControl>();
    return nullptr;
}
