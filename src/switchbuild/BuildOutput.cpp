/*
 * Turns a build tool's output into progress state and a bounded log. Standard output arrives as
 * bytes and is cut into complete lines. A line that is a JSON object with a text "ev" counts as an
 * event and updates the stage rows, the current stage, fraction and ETA, or the result path; any
 * other non-blank line goes to the log. Standard error lines go straight to the log. The log is a
 * ring that keeps only the newest lines, and every line holding "[RED]" is also kept, without its
 * marks, in a separate list that does not wrap.
 */
#include "switchbuild/BuildOutput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace quelm {

namespace {

std::optional<QString> text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<double> number(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

// A JSON integer that fits a stage count.
std::optional<qint64> integer(const QJsonObject& o, const char* key) {
    const std::optional<double> d = number(o, key);
    // Refuses NaN, infinities, fractions and magnitudes above 1e9: 3.0 gives 3, while 2.5 gives
    // none.
    if (!d || !std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) > 1e9) return std::nullopt;
    return qint64(*d);
}

// The line with every "[RED] " taken out, including those that taking one out brings together
// ("[[RED] RED] "): each character is added in turn, and a mark it completes goes at once.
QString withoutWarningMarks(const QString& line) {
    static const QString mark = QStringLiteral("[RED] ");
    QString out;
    out.reserve(line.size());
    for (const QChar c : line) {
        out += c;
        // Tracing "[[RED] RED] x": the first space completes "[[RED] ", whose tail is chopped to
        // leave "[". Then "RED] " completes "[RED] " again, which is chopped too, so only "x" is
        // left.
        if (c == u' ' && out.endsWith(mark)) out.chop(mark.size());
    }
    return out;
}

bool isBlank(const QString& line) {
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

} // namespace

// ---- protocol ----------------------------------------------------------------------------------------

std::optional<ProgressEvent> BuildProtocol::parseLine(const QString& line) {
    // Only an object can be an event: skip the parser for every other line.
    const auto first = std::find_if(line.begin(), line.end(), [](QChar c) { return !c.isSpace(); });
    if (first == line.end() || *first != u'{') return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const std::optional<QString> ev = text(o, "ev");
    // An object with an unknown "ev" still counts as an event, so handleOutputLine does not log
    // the line.
    if (!ev) return std::nullopt;
    ProgressEvent e;
    if (*ev == QLatin1String("stage")) {
        e.kind = ProgressEvent::Kind::stage;
        e.k = integer(o, "k");
        e.n = integer(o, "n");
        e.name = text(o, "name").value_or(QString());
    } else if (*ev == QLatin1String("progress")) {
        e.kind = ProgressEvent::Kind::progress;
        // A fraction of the stage: what lies outside 0 to 1 is held at the nearer end.
        if (const std::optional<double> frac = number(o, "frac")) e.frac = std::clamp(*frac, 0.0, 1.0);
        e.eta = number(o, "eta");
    } else if (*ev == QLatin1String("stage_end")) {
        e.kind = ProgressEvent::Kind::stageEnd;
        const QJsonValue ok = o.value(QLatin1String("ok"));
        // A missing or non-boolean "ok" counts as success.
        e.ok = ok.isBool() ? ok.toBool() : true;
        e.summary = text(o, "summary").value_or(QString());
        e.elapsed = number(o, "elapsed").value_or(0);
    } else if (*ev == QLatin1String("say")) {
        e.kind = ProgressEvent::Kind::say;
        e.msg = text(o, "msg").value_or(QString());
    }
    return e;
}

std::optional<QString> BuildProtocol::donePath(const QString& message) {
    static const QRegularExpression done(QStringLiteral(R"(^(\[[^\]]*\]\s*)?done: )"));
    static const QRegularExpression suffix(QStringLiteral(R"(\.(app|ipa) \()"));
    const QRegularExpressionMatch head = done.match(message);
    if (!head.hasMatch()) return std::nullopt;
    const QString rest = message.mid(head.capturedEnd());
    const QRegularExpressionMatch tail = suffix.match(rest);
    if (!tail.hasMatch()) return std::nullopt;
    // Adding 4 keeps ".app" or ".ipa". For example, "[nx] done: /out/Game.app (12 MB)" gives
    // "/out/Game.app".
    return rest.left(tail.capturedStart() + 4);
}

// ---- log ---------------------------------------------------------------------------------------------

BuildLog::BuildLog(int capacity)
    : capacity_(std::max(1, capacity)) {}

void BuildLog::append(QString line) {
    ++appended_;
    if (ring_.size() < capacity_) {
        ring_.append(std::move(line));
        ++count_;
        return;
    }
    // Full: the slot of the oldest line takes the new one.
    ring_[(start_ + count_) % capacity_] = std::move(line);
    if (count_ == capacity_)
        start_ = (start_ + 1) % capacity_;
    else
        ++count_;
}

void BuildLog::clear() {
    ring_.clear();
    start_ = 0;
    count_ = 0;
    appended_ = 0;
    // appended_ counts every line since the last clear, overwritten ones included; clears_ keeps
    // rising across clears.
    ++clears_;
}

// Index 0 is the oldest line kept; the index must be below count_.
const QString& BuildLog::at(int index) const { return ring_[(start_ + index) % capacity_]; }

QStringList BuildLog::lines() const {
    QStringList out;
    out.reserve(count_);
    for (int i = 0; i < count_; ++i) out << at(i);
    return out;
}

// ---- output ------------------------------------------------------------------------------------------

void BuildOutput::reset() {
    stages_.clear();
    log_.clear();
    redLines_.clear();
    currentK_ = 0;
    // Starts at 1, so overallProgress divides by at least 1.
    currentN_ = 1;
    currentName_.clear();
    currentFrac_.reset();
    eta_.reset();
    resultPath_.reset();
    buffer_.clear();
}

void BuildOutput::appendLog(const QString& line) {
    // The log keeps the line with its marks; only the red copy has them taken out.
    if (line.contains(QLatin1String("[RED]"))) redLines_ << withoutWarningMarks(line);
    log_.append(line);
}

void BuildOutput::handleOutputLine(const QString& line) {
    const std::optional<ProgressEvent> event = BuildProtocol::parseLine(line);
    if (!event) {
        if (!isBlank(line)) appendLog(line);
        return;
    }
    switch (event->kind) {
    case ProgressEvent::Kind::stage:
        if (event->k) currentK_ = int(*event->k);
        if (event->n) currentN_ = int(*event->n);
        if (currentN_ < 1) currentN_ = 1;
        currentName_ = event->name;
        currentFrac_.reset();
        eta_.reset();
        // Each stage event adds a row with `ok` unset; a later stage_end fills it.
        stages_.append(StageRow{QUuid::createUuid(), currentK_, currentName_, std::nullopt, {}, 0});
        break;
    case ProgressEvent::Kind::progress:
        currentFrac_ = event->frac;
        eta_ = event->eta;
        break;
    case ProgressEvent::Kind::stageEnd: {
        // Fills the newest row that has no result yet. When no row is open, no row changes, but
        // the entry is still logged.
        for (auto it = stages_.rbegin(); it != stages_.rend(); ++it) {
            if (it->ok) continue;
            it->ok = event->ok;
            it->summary = event->summary;
            it->elapsed = event->elapsed;
            break;
        }
        currentFrac_ = 1;
        // The log entry reads, for example, "✓ [2/5] compile: 12 files".
        QString entry = (event->ok ? QStringLiteral("✓") : QStringLiteral("✗")) + QStringLiteral(" [") +
                        QString::number(currentK_) + u'/' + QString::number(currentN_) + QStringLiteral("] ") +
                        currentName_;
        if (!event->summary.isEmpty()) entry += QStringLiteral(": ") + event->summary;
        appendLog(entry);
        break;
    }
    case ProgressEvent::Kind::say:
        appendLog(event->msg);
        // The last matching say message wins.
        if (std::optional<QString> path = BuildProtocol::donePath(event->msg)) resultPath_ = std::move(path);
        break;
    case ProgressEvent::Kind::other: break;
    }
}

void BuildOutput::addStandardOutput(const QByteArray& bytes) {
    buffer_.append(bytes);
    qsizetype from = 0;
    // Only complete lines are decoded, so a UTF-8 character split between two chunks stays whole.
    // A trailing partial line waits in buffer_ for its newline.
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n', from)) {
        handleOutputLine(QString::fromUtf8(buffer_.constData() + from, end - from));
        from = end + 1;
    }
    buffer_.remove(0, from);
}

void BuildOutput::addStandardError(const QString& text) {
    qsizetype from = 0;
    // Letting i reach text.size() ends the last piece. Both CR and LF split, and empty pieces are
    // dropped, so "\r\n" gives no blank line. Nothing carries over between calls, so a line split
    // across two calls becomes two lines.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r') continue;
        if (i > from) appendLog(text.mid(from, i - from));
        from = i + 1;
    }
}

double BuildOutput::overallProgress(bool succeeded) const {
    if (currentN_ < 1) return 0;
    if (succeeded) return 1;
    // With k=3, n=4 and frac 0.5, the result is (2+0.5)/4 = 0.625. The cap of 0.999 keeps an
    // unfinished build below 1.
    const double done = std::max(currentK_ - 1, 0) + currentFrac_.value_or(0);
    return std::min(done / currentN_, 0.999);
}

} // namespace quelm
