#include "bigpicture/views/BigPictureView.h"
