#include "ui/skin/Skin.h"
