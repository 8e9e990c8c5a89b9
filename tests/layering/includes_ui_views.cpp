#include "ui/views/Theme.h"
