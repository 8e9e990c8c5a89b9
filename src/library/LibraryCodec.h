#pragma once

#include "library/GameEntry.h"
#include "platform/FileContents.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace quelm {

// The library.json codec.
//
// The file is one compact JSON array of game objects whose keys are the GameEntry field names. Unset
// optional fields are left out (never null); dates are seconds since 2001-01-01 00:00 UTC with fraction;
// the id is upper-case hexadecimal with hyphens; forward slashes in strings are written as "\/".

// Encodes the games in order. Nothing when a number is not finite (nothing should then be written).
std::optional<QByteArray> encodeGames(const QList<GameEntry>& games);

// Decodes a whole library file. Strict: a missing required key, a value of the wrong JSON type, an id
// that is not a UUID, a date that is not a number, a status or quality that is not exactly one of the
// raw values, or malformed JSON makes the whole file unreadable (nothing, with a description in
// `error`). A missing or null optional key reads as unset; unknown keys are ignored; both forms of the
// forward slash are accepted; a UTF-8 byte order mark at the start is skipped.
std::optional<QList<GameEntry>> decodeGames(const FileContents& text, QString* error = nullptr);
// The same for bytes held elsewhere (copied once first).
std::optional<QList<GameEntry>> decodeGames(QByteArrayView bytes, QString* error = nullptr);

} // namespace quelm
