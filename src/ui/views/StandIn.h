#pragma once

#include <QString>
#include <QWidget>

namespace quelm {

// The body of a screen that has not been built yet: a quiet card that names the screen and says what
// it will show, drawn in the program's colours. Each stand-in lives under its final name in its own
// subsystem's folder and is listed in docs/architecture.md.
class StandInPanel : public QWidget {
public:
    StandInPanel(const QString& name, const QString& line, QWidget* parent = nullptr);

    const QString& standInName() const { return name_; }
    // Whether the card fills the whole widget with a backdrop (full-window overlays) or sits centred.
    void setCovering(bool covering, const QColor& backdrop = QColor());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QString line_;
    bool covering_ = false;
    QColor backdrop_;
};

} // namespace quelm

class QVBoxLayout;

namespace quelm {

// The body of a sheet that has not been built yet: its name as a section title, what it will hold, a
// place for the few controls the stand-in already has, and a "Close" button that closes the sheet.
class StandInSheet : public QWidget {
public:
    StandInSheet(const QString& name, const QString& line, QWidget* parent = nullptr);
    // Where a stand-in adds its controls (above the close button).
    QVBoxLayout* body() const { return body_; }
    QSize sizeHint() const override { return {520, 300}; }

private:
    QVBoxLayout* body_;
};

} // namespace quelm
