#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace quelm {

// One stage the build tool announced.
struct StageRow {
    QUuid id; // the row's identity in lists
    int k = 0; // stage number
    QString name;
    std::optional<bool> ok; // unset while the stage runs
    QString summary;
    double elapsed = 0; // seconds
    bool operator==(const StageRow&) const = default;
};

// One line of the build tool's progress protocol.
struct ProgressEvent {
    enum class Kind { stage, progress, stageEnd, say, other };
    Kind kind = Kind::other;
    std::optional<qint64> k; // stage
    std::optional<qint64> n; // stage
    QString name; // stage
    std::optional<double> frac; // progress
    std::optional<double> eta; // progress
    bool ok = true; // stage_end
    QString summary; // stage_end
    double elapsed = 0; // stage_end
    QString msg; // say
};

namespace BuildProtocol {
// The event a standard-output line carries: a JSON object whose "ev" is a text. None for plain text.
std::optional<ProgressEvent> parseLine(const QString& line);
// The built application's or package's path a "say" message announces ("[4/4] done: …/Game.app (1 GB)").
std::optional<QString> donePath(const QString& message);
} // namespace BuildProtocol

// The build log: the last `capacity` lines in a ring, so adding a line never moves the others.
class BuildLog {
public:
    static constexpr int kCapacity = 4000;
    explicit BuildLog(int capacity = kCapacity);

    // Adds a line, dropping the oldest when full.
    void append(QString line);
    void clear();
    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // The line at `index`, oldest first.
    const QString& at(int index) const;
    const QString& last() const { return at(count_ - 1); }
    QStringList lines() const;
    // The lines added since the log was made or last cleared (dropped ones included), and how many
    // times it was cleared: together they tell a reader which lines are new since it last looked.
    quint64 appended() const { return appended_; }
    quint64 clears() const { return clears_; }

private:
    QList<QString> ring_;
    int capacity_;
    int start_ = 0;
    int count_ = 0;
    quint64 appended_ = 0;
    quint64 clears_ = 0;
};

// What a build has said so far: the log, the warnings, the stages and the progress. It cuts the tool's
// standard output into lines and follows the progress protocol. Plain data, no threads.
class BuildOutput {
public:
    // Empties everything for a new build.
    void reset();

    // The one way lines reach the log: a line holding "[RED]" is also kept, without its marks, as a warning.
    void appendLog(const QString& line);
    // The command echo of a build, added before any other line.
    void appendEcho(const QString& line) { log_.append(line); }
    // Handles one standard-output line: a progress event, or log text.
    void handleOutputLine(const QString& line);
    // Adds standard-output bytes; each complete line is handled, the rest waits for more.
    void addStandardOutput(const QByteArray& bytes);
    // Adds standard-error text: every piece between line feeds and carriage returns becomes a log line.
    void addStandardError(const QString& text);

    const BuildLog& log() const { return log_; }
    const QStringList& redLines() const { return redLines_; }
    const QList<StageRow>& stages() const { return stages_; }
    int currentK() const { return currentK_; }
    int currentN() const { return currentN_; }
    const QString& currentName() const { return currentName_; }
    std::optional<double> currentFrac() const { return currentFrac_; }
    std::optional<double> eta() const { return eta_; }
    const std::optional<QString>& resultPath() const { return resultPath_; }
    const QByteArray& pendingBytes() const { return buffer_; }

    // The overall progress: 0 before any stage, 1 after a success, else at most 0.999.
    double overallProgress(bool succeeded) const;

private:
    BuildLog log_;
    QStringList redLines_;
    QList<StageRow> stages_;
    int currentK_ = 0;
    int currentN_ = 1;
    QString currentName_;
    std::optional<double> currentFrac_;
    std::optional<double> eta_;
    std::optional<QString> resultPath_;
    QByteArray buffer_;
};

} // namespace quelm
