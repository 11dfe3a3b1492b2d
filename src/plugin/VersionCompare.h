#pragma once

#include <juce_core/juce_core.h>

namespace Korvel
{
// Orders version texts by their dot-separated components: numerically where both are numbers, by
// code point otherwise; a missing component counts as "0". Negative when a is earlier than b.
int compareVersions(const juce::String& a, const juce::String& b);
} // namespace Korvel
