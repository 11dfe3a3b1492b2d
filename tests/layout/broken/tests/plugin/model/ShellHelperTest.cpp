#include "plugin/shell/ProcessorFixture.h"
