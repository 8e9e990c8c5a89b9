#include "guide/GuideLayout.h"
