/*
 * Turns the bytes of a build tool's "game.tsv" into a GameList, decoding them strictly as UTF-8
 * and reading tab-separated key and value lines.
 */
#include "library/GameListFile.h"

#include <QStringDecoder>

namespace quelm {

std::optional<GameList> parseGameList(const QByteArray& bytes) {
    // The whole buffer is decoded in one call. hasError then reports any invalid sequence, which
    // would otherwise come through as replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;

    GameList list;
    const QStringView all(text);
    qsizetype start = 0;
    // The <= lets a last line without a trailing line feed be read. A final line feed yields an
    // empty last line, which is skipped.
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = all.size();
        QStringView line = all.mid(start, end - start);
        start = end + 1;
        // Only line feeds split lines, so a carriage return before one stays at the end of the
        // value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        qsizetype keyStart = 0;
        while (keyStart < line.size() && line.at(keyStart) == QLatin1Char('\t')) ++keyStart;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), keyStart);
        // "name\t" has nothing after the tab and is skipped. "\tname\tX" gives the key "name" and
        // the value "X".
        if (tab < 0 || tab + 1 >= line.size()) continue;
        const QStringView key = line.mid(keyStart, tab - keyStart);
        const QStringView value = line.mid(tab + 1);
        // A later line overwrites an earlier one, so the last "name" or "fps_target" wins. Other
        // keys are ignored.
        if (key == QLatin1String("name"))
            list.name = value.toString();
        else if (key == QLatin1String("fps_target"))
            list.fpsTarget = value.toString();
    }
    return list;
}

} // namespace quelm
