#include "settings/FolderArtwork.h"
