#pragma once

// Stand-ins for the Big Picture places built later, under their final names: the profile, social and
// settings pages, the console-filter picker, the update overlay and the thanks banner. Each draws what its state says in a quiet card; the pad
// handling of their layers (B and Menu as their own rules say) is the model's.

#include <QString>
#include <QWidget>

namespace quelm {

class BigPictureModel;

// A card that names the place and says what it holds now; `line` can change.
class BPStandInCard : public QWidget {
    Q_OBJECT
public:
    BPStandInCard(const QString& name, QWidget* parent = nullptr);
    void setLine(const QString& line);
    const QString& line() const { return line_; }
    // Dims everything around a centred card (overlays) instead of filling its own frame.
    void setCovering(bool covering) { covering_ = covering; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QString line_;
    bool covering_ = false;
};

// The console-filter picker: "All consoles" and every console with games, 5 to a row, the focused
// entry ringed. A click on an entry chooses it; a click beside the panel closes it.
class BPConsolePicker : public QWidget {
    Q_OBJECT
public:
    explicit BPConsolePicker(BigPictureModel& model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF panelRect(int count) const;
    QRectF cellRect(const QRectF& panel, int index) const;
    BigPictureModel& model_;
};

} // namespace quelm
