#pragma once

#include "settings/FolderOrganizer.h"

#include <QString>
#include <optional>

namespace quelm {

class LibraryStore;

// What takes the place under the Location row of the folder page: the progress of a move or undo, the
// preview of a plan, or the row offering a preview.
enum class FolderPageSlot { progress, preview, previewRow };
FolderPageSlot folderPageSlot(const FolderOrganizer& organizer);

// "Moving… %ld / %ld" with the item under way (done + 1) and the total.
QString movingText(const FolderOrganizer::Progress& progress);
// The progress bar's total: never below 1.
int progressBarTotal(const FolderOrganizer::Progress& progress);

// The Quelm folder for a folder the user chose: itself when it is named "Quelm" or "VuzedEza", else its
// "Quelm" subfolder. Nothing is made.
QString quelmFolderForChoice(const QString& chosen);

// "Change…": stores the new Quelm folder under "quelmFolder" and answers it. When the library lives in
// the folder ("folderOrganized"), or a plan is on show for the old place, a plan for the new place is
// made (the plan on show is dropped first, so it can no longer fill the old place).
QString changeQuelmFolder(const QString& chosen, FolderOrganizer& organizer, LibraryStore& library);

// "Show in Finder": makes the Quelm folder only where its parent exists (never under the mount point of
// a disk that is not plugged in), and answers what to reveal: the folder, else its nearest existing
// ancestor.
QString quelmFolderToReveal(const QString& root);

// Whether the "Put everything back as before" row shows: nothing runs and this installation's journal
// can be undone.
bool folderUndoOffered(const FolderOrganizer& organizer);

} // namespace quelm
