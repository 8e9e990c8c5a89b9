#include "desktop/Consoles.h"
