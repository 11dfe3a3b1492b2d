#pragma once

#include "plugin/PluginProcessor.h"
