/*
 * Reads the numbers out of version texts and picks the release asset that suits a Mac best.
 * versionNumbers splits a text into runs of numeric characters, and versionText joins those
 * numbers with dots. bestMacAssetIndex filters the assets through macAssetCandidate and ranks the
 * survivors with macAssetScore.
 */
#include "emulators/ReleaseAssets.h"

#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <limits>

namespace quelm {

// close() ends the current run and appends its number. A run that is not all ASCII digits, such as
// superscript digits, still appends 0, so the numbers after it keep their positions.
QList<qint64> versionNumbers(const QString& text) {
    QList<qint64> out;
    QString run;
    const auto close = [&] {
        if (run.isEmpty()) return;
        bool ascii = true;
        for (const QChar c : run) ascii = ascii && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        bool ok = false;
        // toLongLong fails on a run too long for 64 bits, so ok stays false and the run counts as
        // 0.
        const qint64 value = ascii ? run.toLongLong(&ok) : 0;
        out << (ok ? value : 0);
        run.clear();
    };
    // Walk by code point so numerals outside the basic plane make one run character each.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isDigit(c) || QChar::category(c) == QChar::Number_Letter ||
            QChar::category(c) == QChar::Number_Other)
            run += QString::fromUcs4(&c, 1);
        else
            close();
    }
    close();
    return out;
}

QString versionText(const QString& text) {
    QStringList parts;
    for (const qint64 n : versionNumbers(text)) parts << QString::number(n);
    return parts.join(QLatin1Char('.'));
}

namespace {

bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QLatin1String(w))) return true;
    return false;
}

int macAssetScore(const QString& name) {
    int score = 0;
    if (containsAny(name, {"universal", "arm64", "apple-silicon"})) score += 2;
    if (containsAny(name, {"x86_64", "x64", "intel"})) score -= 2;
    if (containsAny(name, {"debug", "symbols"})) score -= 5;
    return score;
}

// Gives the lower-cased name for scoring, or nothing when the entry is not an object with string
// name and URL, the URL is invalid, or the name is not a Mac archive.
std::optional<QString> macAssetCandidate(const QJsonValue& value) {
    const QJsonObject asset = value.toObject();
    const QJsonValue nameValue = asset.value(QStringLiteral("name"));
    const QJsonValue urlValue = asset.value(QStringLiteral("browser_download_url"));
    if (!nameValue.isString() || !urlValue.isString()) return std::nullopt;
    if (!QUrl(urlValue.toString(), QUrl::StrictMode).isValid()) return std::nullopt;
    const QString name = nameValue.toString().toLower();
    bool archive = false;
    for (const char* suffix : {".dmg", ".zip", ".tar.xz", ".tar.gz"})
        archive = archive || name.endsWith(QLatin1String(suffix));
    if (!archive || !containsAny(name, {"mac", "osx", "darwin", "apple"})) return std::nullopt;
    return name;
}

} // namespace

// The strict comparison keeps the earliest asset among equal scores. The !best check admits the
// first candidate whatever its score.
std::optional<qsizetype> bestMacAssetIndex(const QJsonArray& assets) {
    std::optional<qsizetype> best;
    int bestScore = std::numeric_limits<int>::min();
    for (qsizetype i = 0; i < assets.size(); ++i) {
        const std::optional<QString> name = macAssetCandidate(assets.at(i));
        if (!name) continue;
        const int score = macAssetScore(*name);
        if (!best || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

} // namespace quelm
