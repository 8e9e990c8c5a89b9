// Every literal text the program passes to the translation lookup must be one of the table keys, or it
// would show in English in every language. This walks the sources and reports the literals that are not.

#include "l10n/Localization.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QSet<QString> readKeys(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QSet<QString> keys;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.isEmpty()) keys.insert(QString::fromUtf8(line));
    return keys;
}

QString unescape(const QString& literal) {
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == QLatin1Char('\\') && i + 1 < literal.size()) {
            const QChar c = literal[++i];
            if (c == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (c == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += c;
        } else {
            out += literal[i];
        }
    }
    return out;
}

// Texts the program deliberately shows untranslated: they are passed to the lookup by shared code but
// are product names or texts shown only in English.
const QSet<QString>& englishOnly() {
    static const QSet<QString> texts = {
        // Our own message for a fault the organiser mends (adopting a folder whose library cannot be
        // read changes nothing); it is not in the translation tables and shows in English.
        QStringLiteral("Quelm can't read this folder's library (“Quelm Library.json”): nothing was changed."),
    };
    return texts;
}

TEST(LookupKeysUsedTest, EveryLiteralPassedToTheLookupIsAKey) {
    const QString root = quelm::test::sourcePath(QStringLiteral("../src"));
    const QSet<QString> keys = readKeys(root + QStringLiteral("/l10n/keys.txt"));
    ASSERT_EQ(keys.size(), 1297);
    // localized("…"), localized(QStringLiteral("…")), localized(u"…"_s) and the like, and the files' own
    // l10n("…") shorthand for it; adjacent literals are not used for keys.
    static const QRegularExpression call(QStringLiteral(
        R"re(\b(?:localized|l10n)\(\s*(?:QStringLiteral\(|QString::fromUtf8\(|u8?)?\s*"((?:[^"\\]|\\.)*)"\s*\)?\s*\))re"));
    // localizedCount("…", n): a key, and one with counted forms, or its count would not change its words.
    static const QRegularExpression counted(QStringLiteral(
        R"re(\blocalizedCount\(\s*(?:QStringLiteral\(|QString::fromUtf8\(|u8?)?\s*"((?:[^"\\]|\\.)*)"\s*\)?\s*,)re"));
    QSet<QString> countedKeys;
    for (const quelm::CountedForms& row : quelm::countedForms(quelm::AppLanguage::english)) countedKeys.insert(row.key);
    QStringList missing;
    int seen = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto matches = call.globalMatch(text);
        while (matches.hasNext()) {
            const QString key = unescape(matches.next().captured(1));
            ++seen;
            if (!keys.contains(key) && !englishOnly().contains(key))
                missing << QStringLiteral("%1: \"%2\"").arg(path.mid(root.size() + 1), key);
            // A text with counted forms looked up without its count would show one form for every count.
            if (countedKeys.contains(key))
                missing << QStringLiteral("%1: \"%2\" (counted, looked up without its count)")
                               .arg(path.mid(root.size() + 1), key);
        }
        auto countedMatches = counted.globalMatch(text);
        while (countedMatches.hasNext()) {
            const QString key = unescape(countedMatches.next().captured(1));
            ++seen;
            if (!keys.contains(key) || !countedKeys.contains(key))
                missing << QStringLiteral("%1: \"%2\" (counted)").arg(path.mid(root.size() + 1), key);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "texts passed to the lookup that are not keys:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    RecordProperty("literals_checked", seen);
}

} // namespace
