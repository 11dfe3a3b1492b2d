#include "ui/support/X11ForTests.h"

#include <X11/Xlib.h>

namespace Korvel::Test
{
namespace
{
// As JUCE's own handler: an error of one request is no reason to end the program.
int ignoreX11Error(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void prepareX11ForTests()
{
    XInitThreads();
    XSetErrorHandler(ignoreX11Error);
}
} // namespace Korvel::Test
