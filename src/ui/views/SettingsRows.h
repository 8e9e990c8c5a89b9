#pragma once

// The building blocks of the settings pages: a row with a title, an optional line of explanation and a
// control at its right end; a grey note; a heading; a row of pills of which one is the chosen value; a
// pill that opens a menu of every value; and the on/off switch. None keeps settings or translates: the
// callers hand in translated texts and own the values.

#include "ui/SettingsChoices.h"
#include "ui/views/HoverButton.h"

#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QMenu;

namespace quelm {

// A rounded card: the title (15 points, semibold), the detail under it (callout, grey, wrapping) and
// the control at the right end. The accessible name is the title.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString& title, const std::optional<QString>& detail, QWidget* control,
                QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    // Null without a detail.
    QLabel* detailLabel() const { return detail_; }
    QWidget* control() const { return control_; }
    void setTitle(const QString& title);
    void setDetail(const std::optional<QString>& detail);
    // Puts another control at the right end (the old one is deleted).
    void setControl(QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QLabel* detail_ = nullptr;
    QWidget* control_ = nullptr;
    QHBoxLayout* row_;
};

// A grey explanatory paragraph in the callout style, wrapping.
class SettingsNote : public QLabel {
    Q_OBJECT
public:
    explicit SettingsNote(const QString& text, QWidget* parent = nullptr);
};

// A heading of a settings page: the headline style with 8 points of space above.
class SettingsHeading : public QLabel {
    Q_OBJECT
public:
    explicit SettingsHeading(const QString& text, QWidget* parent = nullptr, int spaceAbove = 8);
};

// A capsule of a choice: 32 high, 14 points each side, 13-point bold label; white with near-black text
// when chosen, else white at 0.08 with near-white text. Reachable with Tab, pressed with Space.
class ChoicePill : public HoverButton {
    Q_OBJECT
public:
    explicit ChoicePill(const QString& label, QWidget* parent = nullptr);
    bool chosen() const { return chosen_; }
    void setChosen(bool chosen);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool chosen_ = false;
};

// A row of pills, one per option, 6 apart; pressing one writes its value (also when already chosen).
class SettingsChoiceView : public QWidget {
    Q_OBJECT
public:
    // `marks` answers which options are chosen now; `choose` writes the option at a position.
    SettingsChoiceView(const QStringList& labels, std::function<QList<bool>()> marks, std::function<void(int)> choose,
                       QWidget* parent = nullptr);
    const QList<ChoicePill*>& pills() const { return pills_; }
    // Reads the selection again.
    void refresh();

private:
    QList<ChoicePill*> pills_;
    std::function<QList<bool>()> marks_;
};

template <typename T>
SettingsChoiceView* settingsChoice(const ChoiceOptions<T>& options, Binding<T> selection, QWidget* parent = nullptr) {
    QStringList labels;
    for (const auto& option : options) labels << option.second;
    return new SettingsChoiceView(
        labels, [options, get = selection.get] { return choiceMarks(options, get()); },
        [options, set = selection.set](int i) { set(options[i].first); }, parent);
}

// A capsule showing the chosen option's label and a chevron; pressing it opens a menu of every option,
// the chosen ones checked. Choosing an entry writes its value.
class SettingsMenuChoiceView : public HoverButton {
    Q_OBJECT
public:
    SettingsMenuChoiceView(const QStringList& labels, std::function<QList<bool>()> marks,
                           std::function<QString()> label, std::function<void(int)> choose, QWidget* parent = nullptr);
    // The label shown now.
    QString shownLabel() const { return label_ ? label_() : QString(); }
    // The menu as it opens now (made afresh; its entries carry their check marks).
    QMenu* makeMenu();
    // Writes the option at `position`, as choosing its entry does.
    void choose(int position);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList labels_;
    std::function<QList<bool>()> marks_;
    std::function<QString()> label_;
    std::function<void(int)> choose_;
};

template <typename T>
SettingsMenuChoiceView* settingsMenuChoice(const ChoiceOptions<T>& options, Binding<T> selection,
                                           QWidget* parent = nullptr) {
    QStringList labels;
    for (const auto& option : options) labels << option.second;
    return new SettingsMenuChoiceView(
        labels, [options, get = selection.get] { return choiceMarks(options, get()); },
        [options, get = selection.get] { return menuChoiceLabel(options, get()); },
        [options, set = selection.set](int i) { set(options[i].first); }, parent);
}

// The on/off switch (its label hidden; the accessible name says what it switches).
class SwitchToggle : public HoverButton {
    Q_OBJECT
public:
    explicit SwitchToggle(bool on, const QString& accessibleName, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws the keyboard focus of a custom-drawn control: a blue outline around `rect`.
void paintKeyboardFocus(QPainter& painter, const QRectF& rect, double radius);

} // namespace quelm
