/*
 * Turns build tool stage names, durations, game scan results, support levels and check dates into
 * the texts, badges and colours the build page shows, without touching any widget. The lookup
 * tables are built once, on first use, and hold English text. Translation happens on each call
 * through localized, so a language change shows up on the next call. Stage names are matched by
 * prefix against the table in its order, and what follows the prefix is kept as a parenthesised
 * detail.
 */
#include "switchbuild/BuildTexts.h"

#include "l10n/DateTexts.h"
#include "l10n/Localization.h"
#include "platform/Scheduler.h"
#include "platform/TextFormat.h"
#include "ui/Palette.h"

#include <QFileInfo>
#include <cmath>

namespace quelm {

namespace {

// Only spaces and tabs are stripped, so a newline or other whitespace at either end stays: "\t
// 3/5\n" gives "3/5\n".
QString trimmedOfSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

} // namespace

const QList<StageLabelRow>& buildStageLabels() {
    // Order matters: a longer prefix comes before any shorter one it begins with ("pack DLC"
    // before "pack", "Mac shaders" before "shaders", every "survey: …" before "survey"). Otherwise
    // the shorter row would win.
    static const QList<StageLabelRow> rows = {
        {QStringLiteral("build ID lookup"), QStringLiteral("Looking up the game profile")},
        {QStringLiteral("survey: build nx_extract"), QStringLiteral("Survey: preparing the extractor")},
        {QStringLiteral("survey: RomFS manifest"), QStringLiteral("Survey: listing files")},
        {QStringLiteral("survey: code modules"), QStringLiteral("Survey: game code")},
        {QStringLiteral("survey: imports vs host hooks"), QStringLiteral("Survey: system calls")},
        {QStringLiteral("survey"), QStringLiteral("Surveying the game")},
        {QStringLiteral("build nx_extract"), QStringLiteral("Preparing the extractor")},
        {QStringLiteral("extract"), QStringLiteral("Extracting the game")},
        {QStringLiteral("pack DLC"), QStringLiteral("Packing the DLC")},
        {QStringLiteral("pack"), QStringLiteral("Packing the game files")},
        {QStringLiteral("rewrite"), QStringLiteral("Rewriting the code")},
        {QStringLiteral("heap check"), QStringLiteral("Checking memory")},
        {QStringLiteral("shader split"), QStringLiteral("Splitting shaders")},
        {QStringLiteral("Mac shaders"), QStringLiteral("Compiling Metal shaders")},
        {QStringLiteral("iOS shaders"), QStringLiteral("Compiling iOS shaders")},
        {QStringLiteral("shaders"), QStringLiteral("Compiling shaders")},
        {QStringLiteral("Mac host"), QStringLiteral("Building the Mac host")},
        {QStringLiteral("Pipeline archive"), QStringLiteral("GPU pipeline archive")},
        {QStringLiteral("Mac app"), QStringLiteral("Creating the Mac app")},
        {QStringLiteral("IPA"), QStringLiteral("Creating the IPA")},
    };
    return rows;
}

QString buildStageLabel(const QString& name) {
    for (const StageLabelRow& row : buildStageLabels()) {
        // The match is case-sensitive. For example, "pack DLC 2/4" skips to the "pack DLC" row,
        // leaves "2/4", and gives "Packing the DLC (2/4)".
        if (!name.startsWith(row.prefix)) continue;
        const QString rest = trimmedOfSpacesAndTabs(name.mid(row.prefix.size()));
        const QString label = localized(row.label);
        return rest.isEmpty() ? label : label + QStringLiteral(" (") + rest + u')';
    }
    return name;
}

QString buildTimeText(double seconds) {
    // NaN and both infinities give the empty text.
    if (!std::isfinite(seconds)) return {};
    const double rounded = std::round(seconds); // halves away from zero
    // The largest double below 2^63 is the last value a 64-bit whole number holds.
    if (rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) return {};
    const qint64 s = qint64(rounded);
    // Negative values also land here ("-3 s"). 59.5 rounds to 60 and gives "1 min 00 s", 3725
    // gives "62 min 05 s", since there is no hour unit.
    if (s < 60) return QString::number(s) + QStringLiteral(" s");
    return QString::number(s / 60) + QStringLiteral(" min ") +
           QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0')) + QStringLiteral(" s");
}

QString timeLeftText(std::optional<double> eta) {
    // The negated comparison also rejects NaN and exactly 1.0. An estimate of 1.4 passes and
    // rounds to "~1 s left".
    if (!eta || !(*eta > 1.0)) return {};
    const QString time = buildTimeText(*eta);
    // Only reached with an empty text for an infinite or overflowing estimate, which passes the
    // check above.
    if (time.isEmpty()) return {};
    return format(localized(QStringLiteral("~%@ left")), time);
}

const QList<BuildLanguage>& buildLanguages() {
    // The first row's empty code leaves the language to the tool's default.
    static const QList<BuildLanguage> languages = {
        {QString(), QStringLiteral("Default (English)")},          {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("en-GB"), QStringLiteral("English (UK)")}, {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},         {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},          {QStringLiteral("ko"), QStringLiteral("한국어")},
    };
    return languages;
}

QString buildLanguageLabel(const BuildLanguage& language) {
    // Only the default row is translated; the others show each language's own name unchanged.
    return language.code.isEmpty() ? localized(QStringLiteral("Default (English)")) : language.label;
}

bool isSwitch2Title(const std::optional<QString>& titleID) {
    return titleID && titleID->toUpper().startsWith(QLatin1String("04"));
}

bool targetPickerEnabled(const std::optional<GameInfo>& game) {
    // With no game scanned yet, the picker stays enabled.
    return !game || (!isSwitch2Title(game->titleID) && !game->isDump);
}

bool buildsAt60FPS(const std::optional<GameInfo>& game) {
    // An unknown support level never counts, even if its fps60 flag is set.
    return game && game->support.kind != SupportLevel::Kind::unknown && game->support.fps60;
}

QList<FileRow> gameFileRows(const GameInfo& game) {
    QList<FileRow> rows;
    if (const std::optional<GameFile> base = game.baseFile()) {
        // An extracted dump without a NUP container shows its "base/" folder; any other game shows
        // the base file's size, read from disk.
        const QString detail = !game.nupFile && game.isDump ? QStringLiteral("base/") : fileSizeText(base->url);
        rows.append({QStringLiteral("shippingbox.fill"), localized(QStringLiteral("Base game")), detail, true});
    } else {
        // Marked false so the row shows as an error.
        rows.append({QStringLiteral("shippingbox"),
                     localized(QStringLiteral("Base game not found (file ending in …000)")), QString(), false});
    }
    const QList<GameFile> updates = game.updates();
    if (!updates.isEmpty()) {
        // The newest update: the highest version, the first of equals in the game's order (the library's
        // list runs from the lowest version up).
        const GameFile* newestFile = &updates.first();
        // The strict comparison keeps the earliest of equal versions, and a missing version counts
        // as 0. Versions 65536, 131072, 131072 pick the one at index 1.
        for (const GameFile& update : updates)
            if (update.version.value_or(0) > newestFile->version.value_or(0)) newestFile = &update;
        const GameFile& newest = *newestFile;
        const qint64 version = newest.version.value_or(0);
        QString detail;
        // A NUP container shows "v<version>", a dump shows its "updates/<version>/" folder, and
        // loose files show the file size.
        if (game.nupFile)
            detail = u'v' + QString::number(version);
        else if (game.isDump)
            detail = QStringLiteral("updates/") + QString::number(version) + u'/';
        else
            detail = fileSizeText(newest.url);
        rows.append({QStringLiteral("arrow.down.circle.fill"),
                     format(localized(QStringLiteral("Update v%ld")), version), detail, true});
    } else {
        // Left unset: having no update is neutral, not an error.
        rows.append({QStringLiteral("arrow.down.circle"),
                     localized(QStringLiteral("No update (the base version will be built)")), QString(), std::nullopt});
    }
    const QList<GameFile> dlcs = game.dlcs();
    // The DLC row appears only when there is DLC; the count picks the plural form and fills the
    // number.
    if (!dlcs.isEmpty())
        rows.append({QStringLiteral("plus.circle.fill"),
                     format(localizedCount(QStringLiteral("%ld DLC"), dlcs.size()), dlcs.size()), QString(), true});
    return rows;
}

SupportRow supportRow(const SupportLevel& support) {
    const BadgeSpec sixty{QStringLiteral("60 FPS"), Palette::blue()};
    const BadgeSpec original{localized(QStringLiteral("Original FPS")), sRGBColor(0.557, 0.557, 0.576)}; // system grey;
    // Official and custom return from inside the switch. Unknown, and any value outside the enum,
    // falls through to the "Not listed" row below.
    switch (support.kind) {
    case SupportLevel::Kind::official:
        return {{localized(QStringLiteral("Supported")), Palette::green()},
                support.fps60 ? sixty : original,
                support.fps60
                    ? localized(QStringLiteral("nxnative knows this game and can unlock 60 FPS. 🎉"))
                    : localized(QStringLiteral("nxnative knows this game. It will run at its original frame rate."))};
    case SupportLevel::Kind::custom:
        return {{localized(QStringLiteral("Custom profile")), Palette::amber()},
                support.fps60 ? sixty : original,
                support.fps60 ? localized(QStringLiteral("This game already has a custom profile in its folder, set "
                                                         "to 60 FPS. Quelm will reuse it."))
                              : localized(QStringLiteral(
                                    "This game already has a custom profile in its folder. Quelm will reuse it."))};
    case SupportLevel::Kind::unknown: break;
    }
    // An unlisted game is always shown at its original frame rate, whatever its fps60 flag says.
    return {{localized(QStringLiteral("Not listed")), Palette::red()},
            original,
            localized(QStringLiteral("nxnative doesn't list this game: it will analyse it and guess a profile. It "
                                     "often works, but the game may not boot. It will run at its original frame "
                                     "rate."))};
}

QColor switch2BadgeColor() { return sRGBColor(0.9, 0.16, 0.2); }

// This takes the NUP file's name when there is one, else the last component of the game folder.
QString gameZoneName(const GameInfo& game) { return QFileInfo(game.nupFile ? *game.nupFile : game.folder).fileName(); }

QString gameZoneKind(const GameInfo& game) {
    if (game.nupFile) return localized(QStringLiteral("NUP container (base, updates, DLC)"));
    if (game.isDump) return localized(QStringLiteral("Game folder (base, updates, DLC)"));
    // Loose files: the count chooses the plural form and is also the shown number.
    return format(localizedCount(QStringLiteral("%ld game file(s)"), game.files.size()), game.files.size());
}

QString nxUpdateDateText(const Date& date) {
    // Both instants are compared as local calendar days, so a check just before midnight reads as
    // "on …" the next morning.
    const QDate day = date.toDateTime().toLocalTime().date();
    const QDate today = now().toDateTime().toLocalTime().date();
    if (day == today) return format(localized(QStringLiteral("at %@")), shortTimeText(date));
    return format(localized(QStringLiteral("on %@")), abbreviatedDateText(date));
}

} // namespace quelm
