#pragma once

#include <QSet>
#include <QWidget>

class QVBoxLayout;
class QLabel;

namespace quelm {

// The settings' reminders page: one card per found emulator (the controller reminder's switch, or
// "Works by itself", and its set-up steps to unfold), one "Show the checklist" switch per console
// played in a found emulator, the start-up reminder's switch, and "Show everything again". Each switch
// shows the positive sense and stores the inverted hide flag at once. No title, margin or background
// of its own: the settings sheet frames it.
class RemindersSheet : public QWidget {
    Q_OBJECT
public:
    explicit RemindersSheet(QWidget* parent = nullptr);

    int tick() const { return tick_; }
    bool resetDone() const { return resetDone_; }
    const QSet<QString>& expanded() const { return expanded_; }

    void toggleExpanded(const QString& emulatorID);
    void resetAll();

private:
    void rebuild();
    void wrote();

    int tick_ = 0;
    bool resetDone_ = false;
    QSet<QString> expanded_;
    QWidget* doneLabel_ = nullptr;
    QVBoxLayout* sections_ = nullptr;
    QWidget* list_ = nullptr;
};

} // namespace quelm
