#pragma once

// Not checked: a JUCE folder.
#include <juce_core/juce_core.h>
