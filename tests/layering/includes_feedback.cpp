#include "feedback/Notices.h"
