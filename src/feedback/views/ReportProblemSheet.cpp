/*
 * Builds the problem-report sheet: a stacked layout with the form page at index 0 and the
 * thank-you page at index 1, both bound to a ReportForm that holds the report's state. Each
 * control writes into the form through a signal connection. The form's changed signal, and the
 * screenshot store's allChanged, call refresh, which pushes the form's state back into the
 * widgets: page, checked chip, screenshot card, details grid, failure row and Send button. The
 * form loads on the first show, not at construction, and the typed text and game pick are then
 * copied into the widgets.
 */
#include "feedback/views/ReportProblemSheet.h"

#include "feedback/BugReport.h"
#include "l10n/Localization.h"
#include "library/AppState.h"
#include "library/LibraryStore.h"
#include "media/ScreenshotStore.h"
#include "platform/Files.h"
#include "platform/OpenPanel.h"
#include "ui/Palette.h"
#include "ui/views/AccessibleRole.h"
#include "ui/views/HoverButton.h"
#include "ui/views/LabelledButton.h"
#include "ui/views/Pill.h"
#include "ui/views/ProgressSpinner.h"
#include "ui/views/RoundedCard.h"
#include "ui/views/SettingsRows.h"
#include "ui/views/Sheet.h"
#include "ui/views/TextLabel.h"
#include "ui/views/Theme.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>

namespace quelm {

namespace {

// The picker's lines: "No game in particular", then the library's games sorted by title (once).
class GameChoiceModel : public QAbstractListModel {
public:
    // Row 0 is the "No game in particular" line; rows 1 to n map to choices_[row - 1]. With three
    // games, rowCount is 4 and row 2 is the second game.
    GameChoiceModel(QList<ReportGameChoice> choices, QObject* parent)
        : QAbstractListModel(parent),
          choices_(std::move(choices)),
          none_(localized(QStringLiteral("No game in particular"))) {}
    // A list model has only top-level rows, so a valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(choices_.size()) + 1;
    }
    // The same label serves as the display text, the accessible text and the tooltip, so long
    // titles cut short by the picker can still be read.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int row = index.row();
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return row == 0 ? none_ : choices_[row - 1].label;
        // Row 0 carries an empty QVariant as its id, which stands for "no game".
        if (role == Qt::UserRole) return row == 0 ? QVariant() : QVariant(choices_[row - 1].id);
        return {};
    }
    // The reverse of idAt: no id, or an id not in the list, maps to row 0, the "No game in
    // particular" line.
    int rowOf(const std::optional<QUuid>& id) const {
        if (!id) return 0;
        for (qsizetype i = 0; i < choices_.size(); ++i)
            if (choices_[i].id == *id) return int(i) + 1;
        return 0;
    }
    // Any row outside 1 to n gives no id, including -1, the index a combo box reports when it has
    // no current item.
    std::optional<QUuid> idAt(int row) const {
        if (row <= 0 || row > choices_.size()) return std::nullopt;
        return choices_[row - 1].id;
    }

private:
    // Copied once at construction; the model never changes after that, so it sends no change
    // signals.
    QList<ReportGameChoice> choices_;
    QString none_;
};

// A category chip: symbol and label on a capsule, solid white when selected.
class Chip : public HoverButton {
public:
    // The chip is checkable, but the sheet does not group the chips: refresh sets each one's
    // checked state from the form's category.
    Chip(const QString& label, const QString& symbol, QWidget* parent)
        : HoverButton(parent),
          label_(label),
          symbol_(symbol) {
        setCheckable(true);
        setAccessibleName(label);
        setAccessibleRole(this, QAccessible::RadioButton); // one category of four
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        const QFontMetricsF metrics(font13());
        // Width is the text width plus 12 px padding on each side, the 13 px symbol and a 6 px
        // gap. A label 50 px wide gives a chip 93 px wide and 32 px high.
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(label_))) + 24 + 13 + 6, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        // When unchecked, the capsule is faint white, drawn at 0.12 opacity under the pointer and
        // 0.07 otherwise.
        fillCapsule(p, QRectF(rect()), on ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, hover() ? 0.12 : 0.07));
        const QColor fg = on ? Palette::nearBlack() : Palette::nearWhite();
        drawSymbol(p, symbol_, QRectF(12, 0, 13, height()), 13, fg);
        p.setFont(font13());
        p.setPen(fg);
        p.drawText(QRectF(12 + 13 + 6, 0, width() - 12 - 13 - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
        // The focus ring uses half the height as its radius, so it follows the capsule's round
        // ends.
        if (hasFocus()) paintKeyboardFocus(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0);
    }

private:
    // Sizing in the constructor and painting both use this font, so the measured width matches the
    // drawn text.
    static QFont font13() { return Fonts::system(13, QFont::Bold); }
    QString label_;
    QString symbol_;
};

// A plain link-like button: bold blue text.
class LinkButton : public HoverButton {
public:
    // The text is set through setLinkText, so the button's size is worked out when it is built.
    LinkButton(const QString& text, double points, QWidget* parent)
        : HoverButton(parent),
          points_(points) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setLinkText(text);
    }
    // Resizes the button to its text each time, so switching between "See what's sent" and "Hide"
    // changes its width. A 2 px margin is added to the width and 4 px to the height.
    void setLinkText(const QString& text) {
        setText(text);
        setAccessibleName(text);
        const QFontMetricsF metrics(Fonts::system(points_, QFont::Bold));
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(text))) + 2, int(std::ceil(metrics.height())) + 4);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(Fonts::system(points_, QFont::Bold));
        QColor color = Palette::blue();
        // lighter(120) makes the hover colour 20% brighter than the base blue.
        if (hover()) color = color.lighter(120);
        p.setPen(color);
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (hasFocus()) paintKeyboardFocus(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3);
    }

private:
    double points_;
};

// A symbol-only button named like its tooltip.
class SymbolButton : public HoverButton {
public:
    // With no visible text, the tooltip also becomes the accessible name, so screen readers can
    // name the button.
    SymbolButton(const QString& symbol, const QString& tip, QWidget* parent)
        : HoverButton(parent),
          symbol_(symbol) {
        setToolTip(tip);
        setAccessibleName(tip);
        setFocusPolicy(Qt::TabFocus);
        // At 20×20, a focus radius of 10 makes the ring a circle.
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        drawSymbol(p, symbol_, QRectF(rect()), 14, hover() ? Palette::nearWhite() : Palette::grey());
        // The symbol is grey at rest and near-white under the pointer.
        if (hasFocus()) paintKeyboardFocus(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
    }

private:
    QString symbol_;
};

// The header's tile: a rounded square with the blue-to-purple gradient and a white ladybug.
class HeaderTile : public QWidget {
public:
    // The tile has no input and no text; it only paints.
    explicit HeaderTile(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(46, 46);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs diagonally, from blue at the top-left corner to purple at the
        // bottom-right.
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, Palette::blue());
        gradient.setColorAt(1, Palette::purple());
        p.fillPath(continuousRoundedRect(QRectF(rect()), 13), gradient);
        drawSymbol(p, QStringLiteral("ladybug.fill"), QRectF(rect()), 20, Qt::white);
    }
};

// The English text is localised first and then put in upper case, so the translation is looked up
// by the original key.
QLabel* caption(const QString& english, QWidget* parent) {
    QLabel* label =
        makeTextLabel(localized(english).toUpper(), Fonts::system(12, QFont::Black), Palette::grey(), false, parent);
    return label;
}

QWidget* cardLabel(const QString& english, const QString& symbol, QWidget* parent) {
    return makeSymbolLabel(symbol, localized(english), Fonts::system(13, QFont::Bold), Palette::nearWhite(), parent);
}

// Alpha values in Qt style sheets run from 0 to 255, so 15 is about 6% white and 26 about 10%. The
// radius is inserted at %1.
QString fieldStyle(double radius) {
    return QStringLiteral("background: rgba(255,255,255,15); border: 1px solid rgba(255,255,255,26); "
                          "border-radius: %1px; color: rgb(245,245,250); selection-background-color: rgb(64,133,255);")
        .arg(radius);
}

} // namespace

// The form is parented to the sheet, so it lives exactly as long as the sheet. The request is kept
// as a copy in the public member.
ReportProblemSheet::ReportProblemSheet(const ReportRequest& request, LibraryStore* library, AppState* appState,
                                       ScreenshotStore* screenshots, QWidget* parent)
    : QWidget(parent),
      request(request),
      form_(new ReportForm(request, library, appState, screenshots, this)) {
    setObjectName(QStringLiteral("ReportProblemSheet"));
    setAccessibleName(localized(QStringLiteral("Report a problem")));
    setFixedWidth(660);
    // Setting the text colours on the sheet's palette lets child widgets without their own colours
    // draw near-white text on the dark background.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Palette::nearWhite());
    pal.setColor(QPalette::ButtonText, Palette::nearWhite());
    pal.setColor(QPalette::Text, Palette::nearWhite());
    setPalette(pal);

    // Page order matters: refresh picks index 1 for the sent phase and index 0 for every other
    // phase.
    pages_ = new QStackedLayout(this);
    // The sheet takes the height of the page on show (sizeHint), not the tallest page's.
    pages_->setSizeConstraint(QLayout::SetNoConstraint);
    // The whole form is built on this page. Its widgets hold no report state of their own; the
    // form does.
    auto* formPage = new QWidget(this);
    auto* column = new QVBoxLayout(formPage);
    // Spaced to hold the whole form without scrolling in the smallest window (700 pixels high).
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(16);

    // 1. Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new HeaderTile(formPage), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeTextLabel(localized(QStringLiteral("Report a problem")), Fonts::rounded(24, QFont::Black),
                                    Palette::nearWhite(), false, formPage));
    titles->addWidget(makeTextLabel(localized(QStringLiteral("Olvan reads every report. Thanks for helping make Quelm "
                                                             "better.")),
                                    Fonts::style(TextStyle::callout), Palette::grey(), true, formPage));
    header->addLayout(titles, 1);
    column->addLayout(header);

    // 2. Category chips.
    auto* about = new QVBoxLayout;
    about->setSpacing(8);
    about->addWidget(caption(QStringLiteral("It's about"), formPage));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    struct ChipRow {
        BugReport::Category category;
        const char* symbol;
    };
    // chip() and refresh find chips by their position in BugReport::allCategories(), so this table
    // must list the categories in that same order.
    static constexpr ChipRow kChips[] = {
        {BugReport::Category::game, "gamecontroller.fill"},
        {BugReport::Category::controller, "dpad.fill"},
        {BugReport::Category::bigpicture, "tv.fill"},
        {BugReport::Category::other, "ellipsis.bubble.fill"},
    };
    for (const ChipRow& row : kChips) {
        auto* chip = new Chip(ReportForm::categoryLabel(row.category), QString::fromLatin1(row.symbol), formPage);
        chip->setObjectName(QStringLiteral("chip.") + BugReport::rawValue(row.category));
        const BugReport::Category category = row.category;
        // The category is captured by value; the click only tells the form, and the checked look
        // comes back through refresh.
        connect(chip, &QAbstractButton::clicked, this, [this, category] { form_->setCategory(category); });
        chips_.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    about->addLayout(chips);
    column->addLayout(about);

    // 3. The game.
    auto* gameSection = new QVBoxLayout;
    gameSection->setSpacing(8);
    gameSection->addWidget(caption(QStringLiteral("Game concerned"), formPage));
    picker_ = new QComboBox(formPage);
    picker_->setObjectName(QStringLiteral("gamePicker"));
    picker_->setAccessibleName(localized(QStringLiteral("Game concerned")));
    picker_->setMaximumWidth(380);
    picker_->setMinimumWidth(260);
    picker_->setMaxVisibleItems(16);
    // Sized by a length of text, not by measuring every title (a big library has thousands), and its
    // list's rows all of one height for the same reason.
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(44);
    if (auto* list = qobject_cast<QListView*>(picker_->view())) list->setUniformItemSizes(true);
    {
        // The picker in the sheet's dark colours, its list too.
        QPalette colours = picker_->palette();
        const QColor field = sRGBColor(0.15, 0.16, 0.2);
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window, QPalette::Base, QPalette::AlternateBase})
            colours.setColor(role, field);
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            colours.setColor(role, Palette::nearWhite());
        colours.setColor(QPalette::Highlight, Palette::blue());
        colours.setColor(QPalette::HighlightedText, Qt::white);
        picker_->setPalette(colours);
        picker_->setFont(Fonts::system(13));
        picker_->setFixedHeight(30);
    }
    // With no library, the list is empty and the picker shows only "No game in particular". The
    // model is parented to the picker, so it is deleted with it.
    auto* choices = new GameChoiceModel(reportGameChoices(library ? library->games() : QList<GameEntry>()), picker_);
    picker_->setModel(choices);
    // Row 0, or no current row, sets the form's game to none.
    connect(picker_, &QComboBox::currentIndexChanged, this,
            [this, choices](int row) { form_->setGameID(choices->idAt(row)); });
    gameSection->addWidget(picker_, 0, Qt::AlignLeft);
    column->addLayout(gameSection);

    // 4. The description.
    auto* textSection = new QVBoxLayout;
    textSection->setSpacing(8);
    textSection->addWidget(caption(QStringLiteral("What happened?"), formPage));
    text_ = new QPlainTextEdit(formPage);
    text_->setObjectName(QStringLiteral("description"));
    text_->setAccessibleName(localized(QStringLiteral("What happened?")));
    text_->setPlaceholderText(localized(QStringLiteral("What you did, what you expected, what happened instead…")));
    text_->setFont(Fonts::system(14));
    text_->setFixedHeight(120);
    // Tab moves focus to the next control instead of typing a tab character, so the sheet can be
    // crossed with the keyboard.
    text_->setTabChangesFocus(true);
    text_->setStyleSheet(QStringLiteral("QPlainTextEdit { ") + fieldStyle(12) + QStringLiteral(" padding: 6px; }"));
    QPalette textPal = text_->palette();
    textPal.setColor(QPalette::PlaceholderText, QColor::fromRgbF(0.72, 0.73, 0.79, 0.7));
    text_->setPalette(textPal);
    // Fires on every edit, and also when showEvent fills in loaded text; the whole text is sent to
    // the form each time.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { form_->setText(text_->toPlainText()); });
    textSection->addWidget(text_);
    column->addLayout(textSection);

    // 5. Screenshot and e-mail cards.
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // The screenshot card holds two alternatives, shotChosen_ (file name and a remove button) and
    // shotChoices_ (the two link buttons); refresh shows exactly one of them.
    auto* shotCard = new RoundedCard(12, Palette::white05(), std::nullopt, formPage);
    shotCard->setObjectName(QStringLiteral("screenshotCard"));
    shotCard->setMinimumHeight(92);
    auto* shotColumn = new QVBoxLayout(shotCard);
    shotColumn->setContentsMargins(12, 12, 12, 12);
    shotColumn->setSpacing(8);
    shotColumn->addWidget(cardLabel(QStringLiteral("Screenshot"), QStringLiteral("photo.fill"), shotCard));
    // The ElidedLabel made just below is the only one inside this widget; refresh finds it with
    // findChild to set the file name.
    shotChosen_ = new QWidget(shotCard);
    auto* chosenRow = new QHBoxLayout(shotChosen_);
    chosenRow->setContentsMargins(0, 0, 0, 0);
    chosenRow->setSpacing(6);
    auto* name =
        new ElidedLabel(QString(), Qt::ElideMiddle, Fonts::style(TextStyle::caption), Palette::grey(), shotChosen_);
    name->setObjectName(QStringLiteral("shotName"));
    chosenRow->addWidget(name, 1);
    auto* remove =
        new SymbolButton(QStringLiteral("xmark.circle.fill"), localized(QStringLiteral("Remove")), shotChosen_);
    remove->setObjectName(QStringLiteral("removeShot"));
    connect(remove, &QAbstractButton::clicked, this, [this] { form_->setShot(std::nullopt); });
    chosenRow->addWidget(remove);
    shotColumn->addWidget(shotChosen_);
    // Shown only while no screenshot is chosen.
    shotChoices_ = new QWidget(shotCard);
    auto* choicesColumn = new QVBoxLayout(shotChoices_);
    choicesColumn->setContentsMargins(0, 0, 0, 0);
    choicesColumn->setSpacing(6);
    auto* last = new LinkButton(localized(QStringLiteral("My last one in this game")), 12, shotChoices_);
    last->setObjectName(QStringLiteral("lastScreenshot"));
    // lastScreenshot may have nothing to offer; then the click does nothing. refresh also hides
    // this link in that case.
    connect(last, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QString> path = form_->lastScreenshot()) form_->setShot(*path);
    });
    lastShot_ = last;
    choicesColumn->addWidget(last);
    auto* choose = new LinkButton(localized(QStringLiteral("Choose an image…")), 12, shotChoices_);
    choose->setObjectName(QStringLiteral("chooseImage"));
    connect(choose, &QAbstractButton::clicked, this, &ReportProblemSheet::chooseImage);
    choicesColumn->addWidget(choose);
    shotColumn->addWidget(shotChoices_);
    shotColumn->addStretch(1);
    cards->addWidget(shotCard, 1);
    shotName_ = nullptr;

    auto* mailCard = new RoundedCard(12, Palette::white05(), std::nullopt, formPage);
    mailCard->setObjectName(QStringLiteral("emailCard"));
    mailCard->setMinimumHeight(92);
    auto* mailColumn = new QVBoxLayout(mailCard);
    mailColumn->setContentsMargins(12, 12, 12, 12);
    mailColumn->setSpacing(8);
    mailColumn->addWidget(
        cardLabel(QStringLiteral("Your email (optional)"), QStringLiteral("envelope.fill"), mailCard));
    auto* email = new QLineEdit(mailCard);
    email->setObjectName(QStringLiteral("email"));
    email->setAccessibleName(localized(QStringLiteral("Your email (optional)")));
    email->setPlaceholderText(localized(QStringLiteral("So I can answer you")));
    email->setFont(Fonts::system(13));
    email->setFixedHeight(30);
    email->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255,255,255,15); border: none; "
                                        "border-radius: 8px; padding: 0 10px; color: rgb(245,245,250); }"));
    // The address is copied from the form once, here at construction.
    email->setText(form_->email());
    // textEdited fires only on user edits, not on setText, so filling the field above does not
    // write back into the form.
    connect(email, &QLineEdit::textEdited, this, [this](const QString& text) { form_->setEmail(text); });
    mailColumn->addWidget(email);
    mailColumn->addStretch(1);
    cards->addWidget(mailCard, 1);
    column->addLayout(cards);

    // 6. Technical details.
    auto* detailsRow = new QHBoxLayout;
    detailsRow->setSpacing(8);
    auto* check = new QLabel(formPage);
    check->setPixmap(symbolPixmap(QStringLiteral("checkmark.circle.fill"), 13, Palette::green(), devicePixelRatioF()));
    detailsRow->addWidget(check);
    detailsRow->addWidget(makeTextLabel(localized(QStringLiteral("Technical details are attached automatically.")),
                                        Fonts::style(TextStyle::callout), Palette::grey(), false, formPage));
    auto* detailsButton = new LinkButton(localized(QStringLiteral("See what's sent")), 13, formPage);
    detailsButton->setObjectName(QStringLiteral("seeWhatsSent"));
    connect(detailsButton, &QAbstractButton::clicked, this, [this] { form_->setShowDetails(!form_->showDetails()); });
    detailsButton_ = detailsButton;
    detailsRow->addWidget(detailsButton);
    detailsRow->addStretch(1);
    includeLog_ = new QCheckBox(localized(QStringLiteral("Include the log")), formPage);
    includeLog_->setObjectName(QStringLiteral("includeLog"));
    includeLog_->setFont(Fonts::style(TextStyle::callout));
    // Starts checked. refresh later brings it in line with the form's includeLog.
    includeLog_->setChecked(true);
    // Each toggle goes to the form; refresh writes the form's value back only when it differs, so
    // the two never ping-pong.
    connect(includeLog_, &QCheckBox::toggled, this, [this](bool on) { form_->setIncludeLog(on); });
    detailsRow->addWidget(includeLog_);
    column->addLayout(detailsRow);
    // Hidden until the form's showDetails is on; its rows are rebuilt by refreshDetails each time
    // refresh runs while it is shown.
    detailsBox_ = new RoundedCard(10, QColor::fromRgbF(0, 0, 0, 0.3), std::nullopt, formPage);
    detailsBox_->setObjectName(QStringLiteral("details"));
    detailsGrid_ = new QGridLayout(detailsBox_);
    detailsGrid_->setContentsMargins(12, 12, 12, 12);
    detailsGrid_->setHorizontalSpacing(10);
    detailsGrid_->setVerticalSpacing(4);
    // Column 0 holds the detail names with a minimum width of 80; column 1 takes all the spare
    // width.
    detailsGrid_->setColumnMinimumWidth(0, 80);
    detailsGrid_->setColumnStretch(1, 1);
    detailsBox_->hide();
    column->addWidget(detailsBox_);

    // 7. The failure and the Mail road.
    failure_ = new QWidget(formPage);
    failure_->setObjectName(QStringLiteral("failure"));
    // The reason over the whole width, the Mail button under it: beside a long reason the button
    // would be pushed past the sheet's edge.
    auto* failureColumn = new QVBoxLayout(failure_);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    failureColumn->setSpacing(10);
    auto* failureRow = new QHBoxLayout;
    failureRow->setContentsMargins(0, 0, 0, 0);
    failureRow->setSpacing(10);
    failureColumn->addLayout(failureRow);
    auto* warning = new QLabel(failure_);
    warning->setPixmap(
        symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), 12, Palette::amber(), devicePixelRatioF()));
    failureRow->addWidget(warning, 0, Qt::AlignTop);
    failureText_ = makeTextLabel(QString(), Fonts::style(TextStyle::callout), Palette::amber(), true, failure_);
    failureText_->setObjectName(QStringLiteral("failureText"));
    // The failure reason can be selected with the mouse, so it can be copied.
    failureText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failureRow->addWidget(failureText_, 1);
    auto* mail =
        makeLabelledButton(QStringLiteral("Send it by Mail instead"), QStringLiteral("envelope"), false, failure_);
    mail->setObjectName(QStringLiteral("sendByMail"));
    // Offered only on the failure row, which refresh shows just in the failed phase.
    connect(mail, &QPushButton::clicked, this, [this] { form_->sendByMail(); });
    failureColumn->addWidget(mail, 0, Qt::AlignRight);
    failure_->hide();
    column->addWidget(failure_);

    // 8. The buttons.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancel_ = new QPushButton(localized(QStringLiteral("Cancel")), formPage);
    cancel_->setObjectName(QStringLiteral("cancel"));
    PillButtonStyle::apply(cancel_, false);
    // Cancel and the thank-you page's Close both go through close(), so the form is always told
    // before the sheet is dismissed.
    connect(cancel_, &QPushButton::clicked, this, &ReportProblemSheet::close);
    buttons->addWidget(cancel_);
    send_ = makeLabelledButton(QStringLiteral("Send the report"), QStringLiteral("paperplane.fill"), true, formPage);
    send_->setObjectName(QStringLiteral("send"));
    // The sheet only asks the form to send; the phase changes then come back through the changed
    // signal and refresh.
    connect(send_, &QPushButton::clicked, this, [this] { form_->send(); });
    // refresh turns this spinner on only in the sending phase.
    sendSpinner_ = new ButtonSpinner(send_, 12);
    buttons->addWidget(send_);
    column->addLayout(buttons);
    pages_->addWidget(formPage);

    // The thank-you page.
    auto* sentPage = new QWidget(this);
    sentPage->setObjectName(QStringLiteral("sentPage"));
    auto* sent = new QVBoxLayout(sentPage);
    sent->setContentsMargins(44, 44, 44, 44);
    sent->setSpacing(16);
    sent->addStretch(1);
    auto* bigCheck = new QLabel(sentPage);
    bigCheck->setPixmap(
        symbolPixmap(QStringLiteral("checkmark.circle.fill"), 54, Palette::green(), devicePixelRatioF()));
    bigCheck->setAlignment(Qt::AlignCenter);
    sent->addWidget(bigCheck);
    QLabel* thanks = makeTextLabel(localized(QStringLiteral("Thanks, your report is on its way!")),
                                   Fonts::rounded(26, QFont::Black), Palette::nearWhite(), true, sentPage);
    thanks->setAlignment(Qt::AlignCenter);
    sent->addWidget(thanks);
    QLabel* later = makeTextLabel(localized(QStringLiteral("Olvan will read it as soon as possible. If you left your "
                                                           "email, he may get back to you.")),
                                  Fonts::style(TextStyle::callout), Palette::grey(), true, sentPage);
    later->setAlignment(Qt::AlignCenter);
    sent->addWidget(later);
    sent->addSpacing(6);
    // refresh gives this button focus when the sent page appears.
    close_ = new QPushButton(localized(QStringLiteral("Close")), sentPage);
    close_->setObjectName(QStringLiteral("close"));
    PillButtonStyle::apply(close_, true);
    connect(close_, &QPushButton::clicked, this, &ReportProblemSheet::close);
    sent->addWidget(close_, 0, Qt::AlignHCenter);
    sent->addStretch(1);
    pages_->addWidget(sentPage);

    // Every change to the form comes back into the widgets through this one path.
    connect(form_, &ReportForm::changed, this, &ReportProblemSheet::refresh);
    // A change in the screenshot store can change whether "My last one in this game" is offered,
    // so it also triggers refresh.
    if (screenshots) connect(screenshots, &ScreenshotStore::allChanged, this, &ReportProblemSheet::refresh);
    // Brings the widgets in line with the form's starting state before the first show.
    refresh();
}

// indexOf returns -1 for an unknown category, and QList::value(-1) returns a null pointer, so this
// never indexes out of range.
QAbstractButton* ReportProblemSheet::chip(BugReport::Category category) const {
    return chips_.value(BugReport::allCategories().indexOf(category));
}

// The width is always the fixed 660; only the height depends on the page.
QSize ReportProblemSheet::sizeHint() const {
    // The page on show decides: the thank-you page is shorter than the form.
    QWidget* page = pages_ ? pages_->currentWidget() : nullptr;
    QLayout* column = page ? page->layout() : nullptr;
    if (!column) return QWidget::sizeHint();
    // Wrapped labels make the layout's height depend on its width, so the height is measured at
    // the sheet's 660 px.
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(660) : column->sizeHint().height();
    return {660, height};
}

void ReportProblemSheet::showEvent(QShowEvent* event) {
    // loaded_ makes the form load once, on the first show; later shows only pass the event on.
    if (!loaded_) {
        loaded_ = true;
        form_->load();
        // Text already in the form is copied into the editor, with the cursor at the end so typing
        // continues after it.
        if (!form_->text().isEmpty()) {
            text_->setPlainText(form_->text());
            text_->moveCursor(QTextCursor::End);
        }
        // The picker's model is always the GameChoiceModel set in the constructor, so the cast
        // holds.
        auto* model = static_cast<GameChoiceModel*>(picker_->model());
        picker_->setCurrentIndex(model->rowOf(form_->gameID()));
        // The description field takes focus, so the user can start typing at once.
        text_->setFocus();
    }
    QWidget::showEvent(event);
}

void ReportProblemSheet::refresh() {
    const ReportForm::Phase phase = form_->phase();
    // The form's phase picks the page: sent shows the thank-you page, every other phase the form.
    pages_->setCurrentIndex(phase == ReportForm::Phase::sent ? 1 : 0);
    if (phase == ReportForm::Phase::sent) close_->setFocus();
    // Exactly one chip ends up checked when the form's category is one of allCategories; every
    // other chip is unchecked.
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(BugReport::allCategories().value(i) == form_->category());

    const std::optional<QString>& shot = form_->shot();
    shotChosen_->setVisible(shot.has_value());
    shotChoices_->setVisible(!shot.has_value());
    // The card shows only the chosen file's name; the ElidedLabel shortens it in the middle if it
    // is too long.
    if (shot) static_cast<ElidedLabel*>(shotChosen_->findChild<ElidedLabel*>())->setText(QFileInfo(*shot).fileName());
    // The link is hidden once a shot is chosen, and also when there is no last screenshot to
    // offer.
    lastShot_->setVisible(!shot && form_->lastScreenshot().has_value());

    static_cast<LinkButton*>(detailsButton_)
        ->setLinkText(form_->showDetails() ? localized(QStringLiteral("Hide"))
                                           : localized(QStringLiteral("See what's sent")));
    // Compared first, so setChecked runs only on a real difference.
    if (includeLog_->isChecked() != form_->includeLog()) includeLog_->setChecked(form_->includeLog());
    detailsBox_->setVisible(form_->showDetails());
    if (form_->showDetails()) refreshDetails();

    failure_->setVisible(phase == ReportForm::Phase::failed);
    failureText_->setText(form_->failureMessage());
    send_->setEnabled(form_->canSend());
    sendSpinner_->setOn(phase == ReportForm::Phase::sending);
    send_->setText(phase == ReportForm::Phase::sending ? localized(QStringLiteral("Sending…"))
                                                       : localized(QStringLiteral("Send the report")));
    // Parts that come and go change the sheet's height: the sheet around it follows.
    const int shape = int(phase) * 8 + (form_->showDetails() ? 4 : 0) + (shot ? 2 : 0) + (form_->includeLog() ? 1 : 0);
    // The shape packs the parts that change height into one number: phase times 8, plus 4 for
    // details, 2 for a chosen shot and 1 for the log. For phase p with details shown, no shot and
    // the log on, it is p*8+5. Layout is redone only when this number changes, so ordinary edits
    // do not cause a relayout.
    if (shape != shape_) {
        shape_ = shape;
        updateGeometry();
        // The posted LayoutRequest makes the layout recompute the sheet's size on the next pass
        // through the event loop, after updateGeometry has marked the size hint stale.
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

void ReportProblemSheet::refreshDetails() {
    // Every item is taken out and deleted with its widget before the rows are rebuilt from the
    // form's current details; spacer items have no widget, and deleting a null pointer does
    // nothing.
    while (QLayoutItem* item = detailsGrid_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Values use the system's fixed-width font at 10 px, so technical values line up.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    int row = 0;
    for (const auto& [label, value] : form_->details()) {
        QLabel* name =
            makeTextLabel(label, Fonts::style(TextStyle::caption, QFont::Bold), Palette::grey(), false, detailsBox_);
        detailsGrid_->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        QLabel* text = makeTextLabel(value, mono, Palette::nearWhite(), false, detailsBox_);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detailsGrid_->addWidget(text, row, 1);
        // Widgets added to a box that is already on screen stay hidden until shown, so each new
        // label is shown here.
        name->show();
        text->show();
        ++row;
    }
    // Invalidating the grid and updating the box's geometry lets the box resize to the new number
    // of rows.
    detailsGrid_->invalidate();
    detailsBox_->updateGeometry();
}

// Opens a file panel for a single image file, starting in the screenshot folder; the panel's
// answer arrives later, in the callback.
void ReportProblemSheet::chooseImage() {
    OpenPanel::Request panel;
    panel.message = localized(QStringLiteral("Choose an image…"));
    panel.startFolder = ScreenshotStore::folder();
    panel.canChooseFiles = true;
    panel.canChooseFolders = false;
    panel.allowedExtensions = {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                               QStringLiteral("heic"), QStringLiteral("tif"), QStringLiteral("tiff")};
    // The panel may answer after the sheet and its form are gone; the guarded pointer is then null
    // and the answer is dropped.
    QPointer<ReportForm> form(form_);
    // No path leaves the chosen shot as it was.
    OpenPanel::shared().run(panel, [form](std::optional<QString> path) {
        if (form && path) form->setShot(*path);
    });
}

// The form is told first, then the panel is asked to dismiss the sheet.
void ReportProblemSheet::close() {
    form_->close();
    // Without a window root behind it (a sheet shown on its own) the sheet closes itself.
    SheetPanel::dismiss(this);
}

void ReportProblemSheet::keyPressEvent(QKeyEvent* event) {
    // Return presses "Close" on the thank-you page.
    if (form_->phase() == ReportForm::Phase::sent &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        close();
        return;
    }
    // Every other key, and Return outside the sent phase, goes to the base class, which passes it
    // on to the parent.
    QWidget::keyPressEvent(event);
}

// The sheet paints its own rounded, near-black background with a radius of 16, the backdrop the
// near-white palette was chosen for.
void ReportProblemSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRoundedRect(QRectF(rect()), 16), Palette::nearBlack());
}

} // namespace quelm
