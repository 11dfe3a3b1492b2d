/*
 * Has a separate program write the screen to a temporary PNG, then decodes that file into an
 * image.
 */
#include "ui/support/Screenshot.h"

#include <juce_core/juce_core.h>

namespace Korvel::Test
{
bool hasTestDisplay()
{
    return juce::SystemStats::getEnvironmentVariable("VELTO_TEST_DISPLAY", {}).isNotEmpty();
}

juce::Image takeScreenshot()
{
    const auto file = juce::File::createTempFile(".png");
    juce::ChildProcess import;

    if (!import.start(juce::StringArray{"import", "-window", "root", file.getFullPathName()}, 0))
        return {};

    // The file may be incomplete until the process exits, so reading waits, for at most 20
    // seconds.
    if (!import.waitForProcessToFinish(20000))
    {
        import.kill();
        return {};
    }
    auto image = juce::ImageFileFormat::loadFrom(file);
    file.deleteFile();
    return image;
}
} // namespace Korvel::Test
