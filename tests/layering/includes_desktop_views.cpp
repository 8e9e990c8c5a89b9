#include "desktop/views/GamesView.h"
