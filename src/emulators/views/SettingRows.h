#pragma once

// The rows the per-game settings are built of: a titled row with its control under the title
// (SettingRow), the two-line label of a switch (ToggleLabel) and the switch row made with it, a
// segmented picker (Segmented) and the 60 FPS block (FPSAdvice). They keep no settings: they show what
// they are given and write through the function they are handed. Texts are translated by the caller,
// except FPSAdvice's own.

#include "emulators/GameSettingsModel.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quelm {

class ToggleSwitch;

// The title (15-point semibold) with the detail (callout, grey) at the far end of its line, and the
// content 10 points below.
class SettingRow : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString& title, const QString& detail, QWidget* content, QWidget* parent = nullptr);
    void setDetail(const QString& detail);
    QLabel* detailLabel() const { return detail_; }
    QWidget* content() const { return content_; }

private:
    QLabel* detail_;
    QWidget* content_;
};

// The title (15-point semibold) over the hint (caption, grey), 2 points apart, 6 points above and below,
// taking the full width.
class ToggleLabel : public QWidget {
    Q_OBJECT
public:
    ToggleLabel(const QString& title, const QString& hint, QWidget* parent = nullptr);
};

// A ToggleLabel with the switch at its trailing end; a click on the label flips the switch too.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& hint, QWidget* parent = nullptr);
    ToggleSwitch* toggle() const { return switch_; }
    void setOn(bool on);

Q_SIGNALS:
    void toggled(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ToggleSwitch* switch_;
};

// Which segments show as chosen: every option whose value equals the current one.
template <typename T>
QList<bool> segmentMarks(const QList<std::pair<T, QString>>& options, const T& current) {
    QList<bool> marks;
    for (const auto& option : options) marks << (option.first == current);
    return marks;
}

// A picker over a few options on a faint rounded plate: segments sharing the width, 38 high, 14-point
// bold labels; a chosen one white with near-black text. A click chooses; with keyboard focus the left
// and right arrows choose the previous or next option.
class Segmented : public QWidget {
    Q_OBJECT
public:
    // `marks` answers which segments are chosen now; `choose` writes the option at a position.
    Segmented(const QStringList& labels, std::function<QList<bool>()> marks, std::function<void(int)> choose,
              QWidget* parent = nullptr);
    // The picker over (value, label) pairs, reading `get` and writing `set`.
    template <typename T>
    static Segmented* over(const QList<std::pair<T, QString>>& options, std::function<T()> get,
                           std::function<void(T)> set, QWidget* parent = nullptr) {
        QStringList labels;
        for (const auto& option : options) labels << option.second;
        return new Segmented(
            labels, [options, get] { return segmentMarks(options, get()); },
            [options, set](int i) { set(options[i].first); }, parent);
    }

    const QList<QAbstractButton*>& segments() const { return segments_; }
    QList<bool> marks() const { return marks_ ? marks_() : QList<bool>(); }
    // Reads the marks again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QList<QAbstractButton*> segments_;
    std::function<QList<bool>()> marks_;
    std::function<void(int)> choose_;
};

// The state of the 60 FPS patch lookup, and the advice to lower the quality while 60 FPS is on, with
// its button "Switch to Minimum" (which writes the minimum quality through `change`). `large` draws its
// texts in the callout font instead of the caption font.
class FPSAdvice : public QWidget {
    Q_OBJECT
public:
    FPSAdvice(bool large, std::function<void(const GameSettings&)> change, QWidget* parent = nullptr);
    void setState(const GameSettings& settings, const std::optional<FPSPatch::Status>& status, bool canLower);

    const FPSStatusLine& line() const { return line_; }
    bool adviceShown() const { return advice_ != nullptr; }
    QAbstractButton* minimumButton() const { return minimumButton_; }

private:
    void rebuild();

    bool large_;
    std::function<void(const GameSettings&)> change_;
    GameSettings settings_;
    bool canLower_ = false;
    bool built_ = false;
    FPSStatusLine line_;
    QVBoxLayout* column_;
    QWidget* lineWidget_ = nullptr;
    QWidget* advice_ = nullptr;
    QAbstractButton* minimumButton_ = nullptr;
};

} // namespace quelm
