#pragma once

#include "ui/editor/ControlFactory.h"

// The editor's control factory with the product's own control: the cascade display for the design's
// `CascadeVisualizer` tag. Message thread.
class VeltoControlFactory : public Korvel::UI::ControlFactory
{
public:
    // A new cascade display for the cascade's tag; nothing for any other tag or none, which leaves the
    // control to the library.
    std::unique_ptr<Korvel::UI::UIControl> makeControlForType(Korvel::UI::ControlTypeObject* type) override;
};
