#pragma once

// Allowed: JUCE-free folders and the standard library.
#include "plugin/model/Preset.h"
#include "ui/layout/Box.h"
#include "Neighbour.h"

#include <vector>
