#pragma once

// The quick add card's model: each dropped or chosen item imported on its own, a result line per item
// (newest first), the console question, the Switch road, and the watched folders.

#include "library/Console.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace quelm {

class AppState;
class BuildStore;
class LibraryStore;
struct ImportResult;

class QuickAdd : public QObject {
    Q_OBJECT
public:
    struct Line {
        QUuid id; // new for every line
        QString icon; // symbol name
        QColor color;
        QString text; // final and translated
        std::optional<QUuid> gameID; // the game the line is about

        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Question {
        QString path;
        QList<Console> consoles;
    };
    // How many result lines show.
    static constexpr int kShownLines = 6;

    QuickAdd(LibraryStore& library, AppState& appState, BuildStore& store, QObject* parent = nullptr);

    int working() const { return working_; }
    const QList<Line>& results() const { return results_; }
    QList<Line> shownResults() const { return results_.mid(0, kShownLines); }
    const std::optional<Question>& choosing() const { return choosing_; }

    // Imports one item; `single` when it came alone (only then may the ready-to-play sheet open).
    void startImport(const QString& path, bool single);
    // Imports the items of one drop or one panel answer.
    void startImports(const QStringList& paths);
    // The answer to the console question.
    void addToConsole(const QString& path, const Console& console);
    void cancelQuestion();
    // The game of a line when it is still in the library.
    bool canOpen(const Line& line) const;
    void open(const Line& line);
    // The watched folders and stopping to watch one.
    QStringList watchedFolders() const;
    void stopWatching(const QString& folder);

Q_SIGNALS:
    void changed();

private:
    void finishImport(const QString& path, bool single, const ImportResult& result);
    void addLine(const QString& icon, const QColor& color, const QString& text, std::optional<QUuid> gameID = {});

    LibraryStore& library_;
    AppState& appState_;
    BuildStore& store_;
    int working_ = 0;
    QList<Line> results_;
    std::optional<Question> choosing_;
};

// "Added: %@ · %@" with the title and console name.
QString addedLineText(const QString& title, const QString& consoleName);
// "%@: %ld game(s) added", with " · " and the skipped count when files were skipped.
QString folderLineText(const QString& folderName, qsizetype added, qsizetype skipped);

} // namespace quelm
