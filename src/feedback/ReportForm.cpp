/*
 * Holds the state of a problem report being written (category, game, text, screenshot, log choice,
 * e-mail, send phase) and derives from it the fields for the report service, the readable details
 * list and a mail fallback. load() copies the request into the form; the setters emit changed()
 * only when the value differs. send() posts reportFields() and its callback, guarded by a
 * QPointer, moves the phase to sent or to failed with a message from failureText().
 * reportGameChoices separately builds the sorted game list for the picker.
 */
#include "feedback/ReportForm.h"

#include "guide/PlacementLog.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/Console.h"
#include "library/LibraryOrder.h"
#include "library/LibraryStore.h"
#include "platform/TextFormat.h"
#include "platform/UserDefaults.h"

#include <QCollator>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace quelm {

namespace {

const QString kEmailKey = QStringLiteral("reportEmail");
// Counted in grapheme clusters of the trimmed text, so canSend needs ten visible characters, not
// ten UTF-16 units.
constexpr qsizetype kMinimumCharacters = 10;

// Each step to the next boundary is one user-perceived character: "e" plus a combining accent
// counts 1 where QString::size gives 2.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

// Falls back to the raw ID when the console catalogue has no entry for it.
QString consoleName(const QString& consoleID) {
    const std::optional<Console> console = Console::find(consoleID);
    return console ? console->name : consoleID;
}

// Space, middle dot, space: the separator between a title and its console name.
QString dot() { return QStringLiteral(" \u00B7 "); }

} // namespace

// Orders games by title with the title locale's collation, ignoring case; the stable sort keeps
// library order for equal titles. Labels read like "Title · Console name".
QList<ReportGameChoice> reportGameChoices(const QList<GameEntry>& games) {
    QCollator collator = titleCollatorFor(titleLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(games.size());
    // Sort keys are built once per game so the sort compares precomputed keys instead of collating
    // strings on every comparison.
    for (qsizetype i = 0; i < games.size(); ++i) keyed.push_back({collator.sortKey(games[i].title.toString()), i});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key.compare(b.key) < 0; });
    // One catalogue lookup per console, not per game.
    QHash<PackedText, QString> names;
    QList<ReportGameChoice> out;
    out.reserve(games.size());
    for (const Keyed& k : keyed) {
        const GameEntry& game = games[k.index];
        auto it = names.find(game.consoleID);
        // On a cache miss the console name is looked up and stored, so later games of the same
        // console reuse it.
        if (it == names.end()) it = names.insert(game.consoleID, consoleName(game.consoleID.toString()));
        out.append({game.id, game.title.toString() + dot() + *it});
    }
    return out;
}

ReportForm::ReportForm(ReportRequest request, LibraryStore* library, AppState* appState, ScreenshotStore* screenshots,
                       QObject* parent)
    : QObject(parent),
      request_(std::move(request)),
      library_(library),
      appState_(appState),
      screenshots_(screenshots) {}

void ReportForm::load() {
    // Screenshots are reloaded first if needed, so lastScreenshot() has a list to search.
    if (screenshots_ && !screenshots_->loaded()) screenshots_->reload();
    category_ = request_.category;
    gameID_ = request_.gameID;
    // The note is followed by a blank line so the user's own text starts below it; an empty note
    // leaves the text as it was.
    if (!request_.note.isEmpty()) text_ = request_.note + QStringLiteral("\n\n");
    // Emits unconditionally, unlike the setters, so views refresh after loading.
    Q_EMIT changed();
}

void ReportForm::setCategory(BugReport::Category category) {
    if (category_ == category) return;
    category_ = category;
    Q_EMIT changed();
}

void ReportForm::setGameID(std::optional<QUuid> id) {
    if (gameID_ == id) return;
    gameID_ = id;
    Q_EMIT changed();
}

void ReportForm::setText(const QString& text) {
    if (text_ == text) return;
    text_ = text;
    Q_EMIT changed();
}

void ReportForm::setShot(std::optional<QString> path) {
    if (shot_ == path) return;
    shot_ = std::move(path);
    Q_EMIT changed();
}

void ReportForm::setIncludeLog(bool on) {
    if (includeLog_ == on) return;
    includeLog_ = on;
    Q_EMIT changed();
}

void ReportForm::setShowDetails(bool on) {
    if (showDetails_ == on) return;
    showDetails_ = on;
    Q_EMIT changed();
}

// The address lives in user defaults rather than in the form, so it carries over to later reports;
// setEmail compares against the stored value.
QString ReportForm::email() const { return UserDefaults::standard().string(kEmailKey).value_or(QString()); }

void ReportForm::setEmail(const QString& email) {
    if (this->email() == email) return;
    UserDefaults::standard().set(kEmailKey, email);
    Q_EMIT changed();
}

std::optional<GameEntry> ReportForm::game() const {
    // None when no game is chosen or the library is gone; the library lookup may also find nothing
    // for a removed game.
    if (!gameID_ || !library_) return std::nullopt;
    return library_->game(*gameID_);
}

// Disabled while a send is running, which keeps send() from posting twice.
bool ReportForm::canSend() const {
    return phase_ != Phase::sending && characterCount(text_.trimmed()) >= kMinimumCharacters;
}

// Trims only spaces and tabs, not newlines; the sole check is an '@'. Example: "  a@b \t" gives
// "a@b", "ab" gives none.
std::optional<QString> ReportForm::sentEmail(const QString& typed) {
    qsizetype start = 0;
    qsizetype end = typed.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(typed[start])) ++start;
    while (end > start && blank(typed[end - 1])) --end;
    const QString trimmed = typed.mid(start, end - start);
    if (!trimmed.contains(QLatin1Char('@'))) return std::nullopt;
    return trimmed;
}

// Game, console and emulator are added only when the chosen game is still in the library; email
// only when sentEmail accepts it.
QMap<QString, QString> ReportForm::reportFields() const {
    QMap<QString, QString> fields{
        {QStringLiteral("category"), BugReport::rawValue(category_)},
        {QStringLiteral("description"), text_.trimmed()},
        {QStringLiteral("quelmVersion"), BugReport::appVersion()},
        {QStringLiteral("macOS"), BugReport::macOSVersion()},
        {QStringLiteral("mac"), BugReport::deviceDescription()},
        {QStringLiteral("installID"), BugReport::installID()},
    };
    if (const std::optional<GameEntry> chosen = game()) {
        fields.insert(QStringLiteral("game"), chosen->title.toString());
        fields.insert(QStringLiteral("console"), consoleName(chosen->consoleID.toString()));
        if (const std::optional<QString> emulator = BugReport::emulatorDescription(chosen))
            fields.insert(QStringLiteral("emulator"), *emulator);
    }
    if (const std::optional<QString> address = sentEmail(email())) fields.insert(QStringLiteral("email"), *address);
    return fields;
}

// The same facts as reportFields() with localized labels, plus a line saying whether the log goes
// along; used both in the form and in the mail body.
QList<std::pair<QString, QString>> ReportForm::details() const {
    QList<std::pair<QString, QString>> lines{
        {localized(QStringLiteral("Quelm")), BugReport::appVersion()},
        {localized(QStringLiteral("System")), BugReport::macOSVersion()},
        {localized(QStringLiteral("Computer")), BugReport::deviceDescription()},
    };
    if (const std::optional<GameEntry> chosen = game()) {
        lines.append({localized(QStringLiteral("Game")),
                      chosen->title.toString() + dot() + consoleName(chosen->consoleID.toString())});
        if (const std::optional<QString> emulator = BugReport::emulatorDescription(chosen))
            lines.append({localized(QStringLiteral("Emulator")), *emulator});
    }
    lines.append({localized(QStringLiteral("Log")), includeLog_
                                                        ? localized(QStringLiteral("The last minutes of Quelm's log"))
                                                        : localized(QStringLiteral("Not attached"))});
    // Everything else that goes with the report: the installation's ID, and the address when one is given.
    lines.append({localized(QStringLiteral("Install ID")), BugReport::installID()});
    if (const std::optional<QString> address = sentEmail(email()))
        lines.append({localized(QStringLiteral("Email")), *address});
    return lines;
}

QString ReportForm::categoryLabel(BugReport::Category category) {
    switch (category) {
    case BugReport::Category::game: return localized(QStringLiteral("A game doesn't work"));
    case BugReport::Category::controller: return localized(QStringLiteral("Controller"));
    // Left as the fixed name, not passed through localization.
    case BugReport::Category::bigpicture: return QStringLiteral("Big Picture");
    case BugReport::Category::other: return localized(QStringLiteral("Something else"));
    }
    // Reached only for a value outside the listed categories.
    return {};
}

QString ReportForm::mailSubject() const {
    QString subject = QStringLiteral("[Quelm] ") + categoryLabel(category_);
    // An em dash separates the category label from the game title.
    if (const std::optional<GameEntry> chosen = game())
        subject += QStringLiteral(" \u2014 ") + chosen->title.toString();
    return subject;
}

QString ReportForm::mailBody() const {
    // Layout: the description, a blank line, an em dash line, then one "label: value" line per
    // details() entry.
    QStringList lines{text_.trimmed(), QString(), QStringLiteral("\u2014")};
    for (const auto& [label, value] : details()) lines << label + QStringLiteral(": ") + value;
    return lines.join(QLatin1Char('\n'));
}

// Matches by the file-safe form of the title; the strict comparison keeps the first of several
// shots with the same date.
std::optional<Screenshot> ReportForm::lastScreenshot(const QString& gameTitle, const QList<Screenshot>& shots) {
    const QString safe = fileSafeTitle(gameTitle);
    std::optional<Screenshot> newest;
    for (const Screenshot& shot : shots) {
        if (shot.title != safe) continue;
        if (!newest || shot.date > newest->date) newest = shot;
    }
    return newest;
}

std::optional<QString> ReportForm::lastScreenshot() const {
    const std::optional<GameEntry> chosen = game();
    if (!chosen || !screenshots_) return std::nullopt;
    const std::optional<Screenshot> shot = lastScreenshot(chosen->title.toString(), screenshots_->all());
    if (!shot) return std::nullopt;
    // Returns a local file path, the form setShot takes.
    return shot->url.toLocalFile();
}

// Network and unexpected failures add a second line with the failure's message; only the network
// message is passed through localization. Server failures show the status, e.g. "error 503".
QString ReportForm::failureText(const BugReport::Failure& failure) {
    using Kind = BugReport::Failure::Kind;
    const QString offline = localized(QStringLiteral(
        "The report couldn't be sent (no internet connection?). You can try again, or send it by Mail."));
    switch (failure.kind) {
    case Kind::server:
        return format(
            localized(QStringLiteral(
                "Quelm's report service didn't accept it (error %ld). You can try again, or send it by Mail.")),
            qint64(failure.status));
    case Kind::network: return offline + QLatin1Char('\n') + localized(failure.message);
    case Kind::tooMany:
        return localized(
            QStringLiteral("You've sent several reports in a short time. Try again in an hour, or send it by Mail."));
    case Kind::unexpected: return offline + QLatin1Char('\n') + failure.message;
    }
    return offline;
}

void ReportForm::setPhase(Phase phase, QString message) {
    phase_ = phase;
    failureMessage_ = std::move(message);
    Q_EMIT changed();
}

// The phase is set before submitting, so canSend() is false for the whole send.
void ReportForm::send() {
    if (!canSend()) return;
    setPhase(Phase::sending);
    const QMap<QString, QString> fields = reportFields();
    // The form may be destroyed before the answer arrives; the callback then does nothing.
    QPointer<ReportForm> self(this);
    BugReport::submit(fields, shot_, includeLog_, this, [self](const BugReport::Result& result) {
        if (!self) return;
        // A result holding no failure means the report was accepted.
        if (!result) {
            self->setPhase(Phase::sent);
            return;
        }
        // Only unexpected errors are written to the placement log; the others are explained in the
        // form's message.
        if (result->kind == BugReport::Failure::Kind::unexpected)
            placementLog(QStringLiteral("report: unexpected error: ") + result->message);
        self->setPhase(Phase::failed, failureText(*result));
    });
}

void ReportForm::sendByMail() {
    // The form closes after handing off to mail, whether or not the mail is actually sent.
    BugReport::mailFallback(mailSubject(), mailBody(), shot_, includeLog_);
    close();
}

void ReportForm::close() {
    // Clears the app state's current report, which is how the form is dismissed; the object itself
    // is not deleted here.
    if (appState_) appState_->setReport(std::nullopt);
}

} // namespace quelm
