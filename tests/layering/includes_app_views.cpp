#include "app/views/TopBar.h"
