#include "bigpicture/BigPictureModel.h"
