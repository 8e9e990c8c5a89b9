#pragma once

#include <QString>

namespace quelm {

// Copies the support folder's "covers" and "logos" into the Quelm folder's "Covers/covers" and
// "Covers/logos". The destination folders are made; entries missing there are copied (through a
// temporary name), entries already there are never replaced. Best effort and silent.
void copyArtworkIntoQuelmFolder();

// The same from a given Quelm folder's "Covers/covers" and "Covers/logos" into the support folder.
void copyArtworkFromFolder(const QString& folder);

} // namespace quelm
