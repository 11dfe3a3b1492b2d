#pragma once

#include "ui/layout/ControlTypeObject.h"

// The design's tag for the cascade display; the product's control factory builds the display for it.
struct CascadeVisualizer : Korvel::UI::ControlTypeObject
{
};
